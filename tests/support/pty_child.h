// A child process on a pseudo-terminal that stands in for the sysop's
// terminal: the child becomes a session with the pty as its controlling
// terminal (and on standard input and output), the parent drains what the
// child draws and may type into it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace door::test {

// Runs body in a child process and returns its exit status (254 when it had
// to be killed after 20 s, 255 when it did not exit normally); the parent
// drains master, when given, and types toType into it once the child has
// drawn something.
int RunChild(const std::function<int()>& body, int master = -1, std::string_view toType = "");

// A pseudo-terminal of 30 rows by 100 columns.
class Pty {
 public:
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  bool ok() const { return master_ >= 0; }
  int master() const { return master_; }
  // In the child: a new session with the pty as controlling terminal, also
  // on standard input and output, TERM set, a fresh console that may bring
  // up its view. Returns the slave descriptor.
  int BecomeSession(const char* term) const;

 private:
  int master_ = -1;
  std::string slaveName_;
};

}  // namespace door::test
