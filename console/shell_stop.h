// A sysop shell the door cannot wait for. A termination signal that comes
// while the shell runs (a board hanging up, a sysop stopping the node) is
// followed by the board's SIGKILL a few seconds later, and the door still
// has the drop file to write back: so the sysop is told in one line on the
// shell's terminal, the shell's process group is hung up (SIGHUP)
// kHangUpAfterMs later and killed (SIGKILL) kKillAfterMs after that, and
// the door goes on to end as after any lost carrier.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace door {

// The termination signal that has come, 0 while none has.
using ShellStopCheck = std::function<int()>;

class ShellStop {
 public:
  static constexpr int kHangUpAfterMs = 3000;
  static constexpr int kKillAfterMs = 2000;

  explicit ShellStop(ShellStopCheck check) : check_(std::move(check)) {}

  // Looked at whenever the runner's wait wakes: the first time the check
  // gives a signal, tell gets the line for the sysop; when their time has
  // come, the process group gets SIGHUP, then SIGKILL (nothing for a group
  // of 0 or less: the program has ended). Returns how long the
  // wait may last until the next step (-1: as long as it likes).
  int Look(pid_t group, const std::function<void(std::string_view)>& tell);
  bool stopping() const { return signal_ != 0; }

  // The line, CR LF around it (the terminal may be in raw mode).
  static std::string Notice(int signal);

 private:
  ShellStopCheck check_;
  int signal_ = 0;
  int64_t since_ = 0;
  int signalsSent_ = 0;
};

}  // namespace door
