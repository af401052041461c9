// The FOSSIL backend: the caller on descriptors 0 and 1.
//
// Each test puts a pty or pipes in place of the test program's own standard
// input and output, runs the link, and puts them back before it asserts, so
// that nothing the test framework prints lands in the caller's stream.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "serial/serial.h"

namespace door {
namespace {

int raisesSeen = 0;
void CountRaise() { ++raisesSeen; }

bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool IsOpenFd(int fd) { return fcntl(fd, F_GETFD) != -1; }

// Puts other descriptors in place of 0 and 1 for as long as it lives.
class StdioSwap {
 public:
  StdioSwap() : saved_{dup(0), dup(1)} {}
  ~StdioSwap() {
    for (int fd = 0; fd < 2; ++fd) {
      if (saved_[fd] < 0) {
        close(fd);  // it was closed when the test began
        continue;
      }
      dup2(saved_[fd], fd);
      close(saved_[fd]);
    }
  }
  StdioSwap(const StdioSwap&) = delete;
  StdioSwap& operator=(const StdioSwap&) = delete;

  void Use(int in, int out) {
    dup2(in, 0);
    dup2(out, 1);
  }

 private:
  int saved_[2];
};

void WriteAll(int fd, const std::string& bytes) {
  ssize_t n = write(fd, bytes.data(), bytes.size());
  (void)n;
}

std::string ReadUpTo(int fd, size_t want, int timeoutMs) {
  std::string got;
  char chunk[256];
  while (got.size() < want) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) break;
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    got.append(chunk, static_cast<size_t>(n));
  }
  return got;
}

std::string DoorReads(size_t want) {
  std::string got;
  for (int tries = 0; got.size() < want && tries < 200; ++tries) {
    if (SerialWaiting() != 0) {
      got += static_cast<char>(SerialRead());
    } else {
      pollfd p{0, POLLIN, 0};
      poll(&p, 1, 10);
    }
  }
  return got;
}

class FossilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SerialReset();
    SerialInstallSignals();
    raisesSeen = 0;
  }
  void TearDown() override { SerialReset(); }

  static int16_t OpenFossil() {
    int16_t answer = 0;
    SerialOpen(1, answer, 0, 0, 0, 3, 1);
    return answer;
  }
};

// Control bytes a cooked terminal would act on: CR, LF, ^C, ^D, ^S, ^Q, DEL.
const std::string kTouchyBytes = std::string("a\r\nb\x03\x04\x13\x11\x7f\xff", 10) + '\0';

TEST_F(FossilTest, PtyIsRawForTheCallAndPutBackAtClose) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios found{};
  ASSERT_EQ(tcgetattr(slave, &found), 0);
  int foundFlags = fcntl(slave, F_GETFL);

  int16_t answer = 0, answerAgain = 0;
  termios during{};
  std::string doorGot, callerGot, echoed;
  bool stdioOpenAfter = false;
  {
    StdioSwap swap;
    swap.Use(slave, slave);
    answer = OpenFossil();
    tcgetattr(0, &during);
    WriteAll(master, kTouchyBytes);
    doorGot = DoorReads(kTouchyBytes.size());
    echoed = ReadUpTo(master, 1, 50);
    SerialSend(kTouchyBytes);
    callerGot = ReadUpTo(master, kTouchyBytes.size(), 2000);
    // The port refresh: closed and opened again during the call.
    SerialClose();
    answerAgain = OpenFossil();
    SerialClose();
    stdioOpenAfter = IsOpenFd(0) && IsOpenFd(1);
  }
  termios after{};
  tcgetattr(slave, &after);
  int flagsAfter = fcntl(slave, F_GETFL);
  close(slave);
  close(master);

  EXPECT_EQ(answer, 0x1954);
  EXPECT_EQ(answerAgain, 0x1954);
  EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  EXPECT_EQ(during.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  EXPECT_EQ(during.c_cc[VMIN], 0);
  EXPECT_EQ(during.c_cc[VTIME], 0);
  EXPECT_EQ(doorGot, kTouchyBytes);
  EXPECT_EQ(echoed, "");
  EXPECT_EQ(callerGot, kTouchyBytes);
  EXPECT_TRUE(stdioOpenAfter) << "closing the link closed standard input or output";
  EXPECT_TRUE(SameTermios(after, found));
  EXPECT_EQ(flagsAfter, foundFlags) << "a file status flag (O_NONBLOCK) leaked";
}

// A send does not look at the line first: the caller's terminal that went
// away shows in the write itself, and the rest of the text is dropped.
TEST_F(FossilTest, SendsAfterTheCallersPtyClosedAreALostCarrier) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);

  std::string callerGot;
  int raisesWhileUp = -1;
  int16_t lostAfter = 0;
  {
    StdioSwap swap;
    swap.Use(slave, slave);
    CarrierEventOn(CountRaise);
    OpenFossil();
    SerialSend(std::string(256, 'a'));
    callerGot = ReadUpTo(master, 256, 2000);
    CarrierStepBoundary();
    raisesWhileUp = raisesSeen;
    close(master);
    master = -1;
    SerialSend(std::string(256, 'b'));
    SerialSend(std::string(256, 'c'));
    CarrierStepBoundary();
    lostAfter = SerialCarrierLost();
    SerialClose();
  }
  close(slave);

  EXPECT_EQ(callerGot, std::string(256, 'a'));
  EXPECT_EQ(raisesWhileUp, 0);
  EXPECT_EQ(raisesSeen, 1);
  EXPECT_NE(lostAfter, 0);
}

TEST_F(FossilTest, PipesCarryTheCallAndTheirClosingIsALostCarrier) {
  int toDoor[2], fromDoor[2];
  ASSERT_EQ(pipe(toDoor), 0);
  ASSERT_EQ(pipe(fromDoor), 0);
  int outFlags = fcntl(fromDoor[1], F_GETFL);

  int16_t answer = 0;
  std::string doorGot, callerGot;
  int16_t lostWhileUp = -1, lostAfterInputEnd = 0, lostAfterOutputGone = 0;
  int16_t waitingAfterEnd = -1;
  int raisesAfterInputEnd = 0;
  bool stdioOpenAfter = false;
  int outFlagsAfter = -1;
  {
    StdioSwap swap;
    swap.Use(toDoor[0], fromDoor[1]);
    CarrierEventOn(CountRaise);
    answer = OpenFossil();
    lostWhileUp = SerialCarrierLost();
    WriteAll(toDoor[1], "hi\r");
    doorGot = DoorReads(3);
    SerialSend("hello\r\n");
    callerGot = ReadUpTo(fromDoor[0], 7, 2000);

    close(toDoor[1]);  // the caller's side stops sending for good
    waitingAfterEnd = SerialWaiting();
    lostAfterInputEnd = SerialCarrierLost();
    CarrierStepBoundary();
    raisesAfterInputEnd = raisesSeen;

    close(fromDoor[0]);  // and no one reads what the door sends
    SerialSend("into a closed pipe");  // EPIPE, not SIGPIPE
    lostAfterOutputGone = SerialCarrierLost();
    CarrierStepBoundary();

    SerialClose();
    stdioOpenAfter = IsOpenFd(0) && IsOpenFd(1);
    outFlagsAfter = fcntl(1, F_GETFL);
  }
  close(toDoor[0]);
  close(fromDoor[1]);

  EXPECT_EQ(answer, 0x1954);
  EXPECT_EQ(lostWhileUp, 0);
  EXPECT_EQ(doorGot, "hi\r");
  EXPECT_EQ(callerGot, "hello\r\n");
  EXPECT_EQ(waitingAfterEnd, 0);
  EXPECT_NE(lostAfterInputEnd, 0);
  EXPECT_EQ(raisesAfterInputEnd, 1);
  EXPECT_NE(lostAfterOutputGone, 0);
  EXPECT_EQ(raisesSeen, 2);
  EXPECT_TRUE(stdioOpenAfter);
  EXPECT_EQ(outFlagsAfter, outFlags);
}

TEST_F(FossilTest, NoAnswerWhenStandardOutputIsClosed) {
  int16_t answer = 0x1954;
  bool open = true;
  int16_t lost = 0;
  {
    StdioSwap swap;
    close(1);
    answer = OpenFossil();
    open = SerialIsOpen();
    lost = SerialCarrierLost();
    SerialSend("nowhere");
    SerialClose();
  }
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(open);
  EXPECT_NE(lost, 0);
}

}  // namespace
}  // namespace door
