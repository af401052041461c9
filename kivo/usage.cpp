// The text of `kivo --help`: what a sysop setting the door up asks before
// any call. The door kit answers --help and --version only as the whole
// command line, so that no configuration path or option of a call is ever
// taken for them.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>

#include "kivo/slideshow.h"

namespace door::kivo {

namespace {

// The command line table of the README, short; kivo(1) has the rest, and
// the text ends with where to read it.
constexpr std::string_view kUsage =
    "usage: kivo <config> [/FD] [/S<n>] [/U | /UA] [LOCAL] [/n] [*] [%IRQ%]\n"
    "       kivo --pages [DIR]\n"
    "       kivo --console [N | SOCKET] [--view]\n"
    "       kivo --help | --version\n"
    "\n"
    "  <config>  the configuration file: line 1 the drop file's path (DOOR.SYS,\n"
    "            DOOR32.SYS, ...), 2 the BBS name, 3 and 4 the sysop's names\n"
    "  /FD       the caller is on standard input and output (a pty, pipe or socket\n"
    "            from the BBS); without it the door opens the drop file's COM port,\n"
    "            COMn=/dev/... or /dev/ttyS<n-1>, or DOOR32.SYS's telnet socket\n"
    "  /S<n>     the caller is on the telnet socket with descriptor n\n"
    "  /U, /UA   the caller's terminal speaks UTF-8; /UA: find out at the start\n"
    "  LOCAL     a local run: the sysop at the console is the caller\n"
    "  /n        the UART's IRQ line (/4, /10); accepted, Linux does not need it\n"
    "  %IRQ%     with / or *: the IRQ line from the environment variable IRQ\n"
    "  --pages   lists the pages of DIR (default .) as callers will get them\n"
    "  --console lists the nodes whose doors run without a local screen; with N,\n"
    "            watches node N and types on it (--view: watches only); SOCKET,\n"
    "            a door's socket as listed, picks one of several on a node;\n"
    "            Ctrl-] detaches\n"
    "  --help    this text\n"
    "  --version the door's version\n"
    "\n"
    "Options may be in any case. Start the door from the directory of its pages;\n"
    "it writes BBSKIVO.LOG and JMBLIN.ERR there.\n";

bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string RunningProgram() {
  std::array<char, 4096> path{};
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  return n > 0 ? std::string(path.data(), static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::string ManualPointer(const std::string& program) {
  const size_t slash = program.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : program.substr(0, slash);
  // Installed: the page beside bin/ in share/man, which man finds by name
  // in the prefixes on its own search path.
  const std::string installed = dir + "/../share/man/man1/kivo.1.gz";
  if (IsFile(installed)) {
    if (dir == "/usr/bin" || dir == "/usr/local/bin") return "See kivo(1): man kivo\n";
    const size_t up = dir.rfind('/');
    return "See kivo(1): man " + (up == std::string::npos ? std::string(".") : dir.substr(0, up)) +
           "/share/man/man1/kivo.1.gz\n";
  }
  // The build tree: the door beside the page made for it.
  const std::string built = dir + "/man/kivo.1";
  if (IsFile(built)) return "See kivo(1): man " + built + "\n";
  return "See kivo(1), installed with the door by cmake --install.\n";
}

std::string UsageText() { return std::string(kUsage) + ManualPointer(RunningProgram()); }

}  // namespace door::kivo
