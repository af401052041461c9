// The idle refresh of the port over a real pty: the line keeps the call's
// raw settings and descriptor flags while the link is closed and reopened,
// and only the final close puts back what the board left.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/door_state.h"
#include "jmblin/time_watch.h"
#include "serial/serial.h"
#include "support/door_test.h"
#include "support/dos_services.h"

namespace door::test {
namespace {

bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool IsRawForTheCall(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return false;
  return (t.c_lflag & (ECHO | ICANON | ISIG)) == 0 && (t.c_iflag & ICRNL) == 0 &&
         (t.c_oflag & OPOST) == 0;
}

// What the caller's side reads without waiting long (the echo, if any).
std::string Drain(int master) {
  std::string got;
  char chunk[256];
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) return got;
    ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) return got;
    got.append(chunk, static_cast<size_t>(n));
  }
}

// The bytes the door reads from its link, for a moment of real time (the
// terminal driver hands typed bytes on asynchronously).
std::string DoorReads(size_t want) {
  std::string got;
  for (int tries = 0; got.size() < want && tries < 100; ++tries) {
    if (SerialWaiting() != 0) {
      got += static_cast<char>(SerialRead());
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return got;
}

class PortRefreshTest : public DoorTest {
 protected:
  // A remote caller on the real link, idle inside the first refresh window.
  static void IdleCaller(int16_t fossil) {
    ds.useFossil = fossil;
    ds.comPort = 1;
    ds.localMode = 0;
    ds.connectSpeed = "38400";
    ds.inactivityLimit = 180;
    ds.timeLeft = 60;
    ds.exitOnCarrierLoss = 1;
    ds.linkOpened = 1;
    ds.screenDisplay = 0;
    ds.lastActivity = SteadySeconds() - 51;
  }

  // Types into the line while the refresh waits with the link closed, and
  // gives the terminal driver a moment to act on the bytes (a Ctrl-C on a
  // cooked line would send SIGINT to the door now).
  void TypeDuringTheRefresh(int master, bool& rawThroughout) {
    clock().onWait = [master, &rawThroughout, this](ManualClock&) {
      rawThroughout = rawThroughout && IsRawForTheCall(master);
      const char typed[] = "\x03\r";
      ssize_t n = write(master, typed, 2);
      (void)n;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      rawThroughout = rawThroughout && IsRawForTheCall(master);
      clock().onWait = nullptr;
    };
  }
};

// The child's result: 0 when every check held, else the number of the first
// check that failed (printed on standard error as well).
int Verdict(int check, const char* what) {
  std::fprintf(stderr, "check %d failed: %s\n", check, what);
  return check;
}

// FOSSIL mode on a cooked pty that is the door's controlling terminal, as a
// board's forkpty hands it over. The door runs in a child process, which
// the pty's Ctrl-C would kill if the board's settings came back during the
// refresh.
TEST_F(PortRefreshTest, FossilLineStaysRawThroughTheRefreshAndCtrlCAndCrAreKeys) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  char slaveName[64];
  ASSERT_EQ(ttyname_r(slave, slaveName, sizeof slaveName), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The board's side of forkpty: a new session whose controlling
    // terminal is the pty, in its default cooked modes, on 0 and 1.
    signal(SIGINT, SIG_DFL);
    setsid();
    const int tty = open(slaveName, O_RDWR);
    if (tty < 0) _exit(Verdict(90, "pty not reopened"));
    ioctl(tty, TIOCSCTTY, 0);
    dup2(tty, 0);
    dup2(tty, 1);
    close(tty);
    close(slave);

    termios found{};
    tcgetattr(0, &found);
    const int foundFlags = fcntl(0, F_GETFL);
    if ((found.c_lflag & ISIG) == 0) _exit(Verdict(91, "pty not cooked at the start"));

    IdleCaller(1);
    SerialOpen(ds.comPort, ds.fossilAnswer, 0, 0, 0, 3, 1);
    if (!SerialIsOpen()) _exit(Verdict(92, "link not opened"));
    CarrierEventOn(CheckCarrier);
    const int callFlags = fcntl(0, F_GETFL);

    bool rawThroughout = true;
    TypeDuringTheRefresh(master, rawThroughout);
    if (ExpectEnd([] { CheckTime(ds.lastActivity); }) != -1) _exit(Verdict(1, "call ended"));
    if (!rawThroughout) _exit(Verdict(2, "board's settings back during the refresh"));
    if (!SerialIsOpen()) _exit(Verdict(3, "link not reopened"));
    if (fcntl(0, F_GETFL) != callFlags) _exit(Verdict(4, "descriptor flags changed"));
    if (!Drain(master).empty()) _exit(Verdict(5, "typed bytes echoed"));
    if (DoorReads(2) != "\x03\r") _exit(Verdict(6, "Ctrl-C and CR not read as typed"));

    SerialClose();
    termios after{};
    tcgetattr(0, &after);
    if (!SameTermios(after, found)) _exit(Verdict(7, "settings not put back at the end"));
    if (fcntl(0, F_GETFL) != foundFlags) _exit(Verdict(8, "flags not put back at the end"));
    _exit(0);
  }

  close(slave);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(master);
  ASSERT_FALSE(WIFSIGNALED(status)) << "the door was killed by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's report above";
}

// UART mode closes the device itself during the refresh: the device keeps
// the call's settings, and the final close puts back the board's.
TEST_F(PortRefreshTest, UartDeviceKeepsTheCallsSettingsThroughTheRefresh) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  char slaveName[64];
  ASSERT_EQ(ttyname_r(slave, slaveName, sizeof slaveName), 0);
  setenv("COM1", slaveName, 1);
  termios found{};
  tcgetattr(slave, &found);

  IdleCaller(0);
  SerialOpen(ds.comPort, ds.irq, 0, 0, 0, 3, 0);
  ASSERT_TRUE(SerialIsOpen());
  CarrierEventOn(CheckCarrier);
  bool rawThroughout = true;
  TypeDuringTheRefresh(master, rawThroughout);

  EXPECT_EQ(ExpectEnd([] { CheckTime(ds.lastActivity); }), -1);
  EXPECT_TRUE(rawThroughout);
  EXPECT_TRUE(SerialIsOpen());
  EXPECT_EQ(Drain(master), "");
  EXPECT_EQ(DoorReads(2), "\x03\r");

  SerialClose();
  unsetenv("COM1");
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_TRUE(SameTermios(after, found));
  close(slave);
  close(master);
}

// A device that cannot be had again after the refresh still gets the board's
// settings back, and the call ends through the lost carrier.
TEST_F(PortRefreshTest, UartDeviceGoneAtTheReopenIsPutBackAndTheCallEnds) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  char slaveName[64];
  ASSERT_EQ(ttyname_r(slave, slaveName, sizeof slaveName), 0);
  setenv("COM1", slaveName, 1);
  termios found{};
  tcgetattr(slave, &found);
  IdleCaller(0);
  SerialOpen(ds.comPort, ds.irq, 0, 0, 0, 3, 0);
  ASSERT_TRUE(SerialIsOpen());
  CarrierEventOn(CheckCarrier);
  // The port is named away while the link is closed.
  clock().onWait = [this](ManualClock&) {
    setenv("COM1", "/dev/null", 1);
    clock().onWait = nullptr;
  };

  EXPECT_EQ(ExpectEnd([] { CheckTime(ds.lastActivity); }), 0);
  unsetenv("COM1");
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_TRUE(SameTermios(after, found));
  EXPECT_NE(ReadFile("JMBLIN.ERR").find("COM1 /dev/null: "), std::string::npos);
  close(slave);
  close(master);
}

}  // namespace
}  // namespace door::test
