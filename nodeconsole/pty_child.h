// The sysop's command interpreter on a pty of its own, for a watcher at
// another terminal: the door holds the pty's master side and relays it.
#pragma once

#include <sys/types.h>

#include <string>

#include "nodeconsole/protocol.h"

namespace door::nodeconsole {

class PtyChild {
 public:
  PtyChild() = default;
  // Hangs the pty up and waits for the program to end (see HangUp).
  ~PtyChild();
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Starts program (a path, or a name looked up in PATH) without arguments
  // on a new pty of the given size, as the leader of a session of its own
  // whose controlling terminal the pty is, with TERM set to term (kept as
  // it is when empty), every signal at its default and no descriptor of the
  // door but the pty. Returns 0, or the errno value why it could not start.
  int Start(const std::string& program, TerminalSize size, const std::string& term);

  // The master side, non-blocking; -1 once closed.
  int master() const { return master_; }
  // The program's process group (it leads a session of its own); -1 once
  // it has ended.
  pid_t group() const { return pid_; }
  void Resize(TerminalSize size);
  // True once the program has ended (it is then waited for).
  bool Ended();
  // Closes the master side, which hangs the pty up (the session gets
  // SIGHUP), and waits for the program; one that outlives a short grace is
  // killed with its process group.
  void HangUp();

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

}  // namespace door::nodeconsole
