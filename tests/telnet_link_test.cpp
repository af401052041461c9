// Telnet mode over a real loopback TCP connection: the protocol out of the
// input and answered, 255 doubled, the connection as the carrier, the socket
// left to the BBS.
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "support/loopback_socket.h"
#include "serial/serial.h"
#include "support/door_test.h"

namespace door::test {
namespace {

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

constexpr int IAC = 255, DO = 253, WILL = 251, WONT = 252, DONT = 254, SB = 250, SE = 240;
constexpr int ECHO = 1, NAWS = 31;

// Everything the door can read now, as SerialRead gives it.
std::string DoorReadsNow() {
  std::string got;
  while (SerialWaiting() != 0) got += static_cast<char>(SerialRead());
  return got;
}

// Waits (for real) until the door has something to read, then reads it.
std::string DoorReads() {
  for (int i = 0; i < 100 && SerialWaiting() == 0; ++i) usleep(10'000);
  return DoorReadsNow();
}

class TelnetLinkTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    CarrierEventOn(+[] { ++losses; });
    losses = 0;
  }
  static inline int losses = 0;
  LoopbackConnection tcp;
};

TEST_F(TelnetLinkTest, NegotiationIsTakenOutAndAnsweredAtOnce) {
  const int flagsBefore = fcntl(tcp.door, F_GETFL);
  SerialOpenSocket(tcp.door);
  ASSERT_TRUE(SerialIsOpen());
  EXPECT_EQ(SerialInputFd(), tcp.door);
  tcp.ClientSends(Bytes({IAC, DO, ECHO}) + "a" + Bytes({IAC, WILL, NAWS, IAC, SB, NAWS, 0, 80, 0, 24, IAC, SE}) +
                  std::string("b\r\0c\r\n", 6));
  EXPECT_EQ(DoorReads(), "ab\rc\r");
  EXPECT_EQ(tcp.ClientReceives(), Bytes({IAC, WILL, ECHO, IAC, DONT, NAWS}));
  EXPECT_EQ(losses, 0);
  EXPECT_EQ(fcntl(tcp.door, F_GETFL), flagsBefore) << "the socket's flags are the BBS's";
}

TEST_F(TelnetLinkTest, OnlyNegotiationIsNoInputButStillAnswered) {
  SerialOpenSocket(tcp.door);
  tcp.ClientSends(Bytes({IAC, DO, NAWS}));
  usleep(50'000);
  EXPECT_EQ(SerialWaiting(), 0);
  EXPECT_EQ(tcp.ClientReceives(), Bytes({IAC, WONT, NAWS}));
  EXPECT_EQ(SerialCarrierLost(), 0);
}

TEST_F(TelnetLinkTest, A255SentIsDoubledOnTheWire) {
  SerialOpenSocket(tcp.door);
  SerialSend(std::string("x\xffy\xff", 4));
  EXPECT_EQ(tcp.ClientReceives(), std::string("x\xff\xffy\xff\xff", 6));
  tcp.ClientSends(Bytes({IAC, IAC}));
  EXPECT_EQ(DoorReads(), "\xff");
}

TEST_F(TelnetLinkTest, PurgeStillAnswersTheNegotiation) {
  SerialOpenSocket(tcp.door);
  tcp.ClientSends("typed ahead" + Bytes({IAC, DO, ECHO}));
  usleep(50'000);
  SerialPurge();
  EXPECT_EQ(DoorReadsNow(), "");
  EXPECT_EQ(tcp.ClientReceives(), Bytes({IAC, WILL, ECHO}));
}

TEST_F(TelnetLinkTest, EndOfStreamIsALostCarrier) {
  SerialOpenSocket(tcp.door);
  tcp.CloseClient();
  usleep(50'000);
  EXPECT_EQ(SerialWaiting(), 0);
  EXPECT_NE(SerialCarrierLost(), 0);
  CarrierStepBoundary();
  EXPECT_EQ(losses, 1);
}

// A client that goes while the door sends a long page: the send ends as a
// lost carrier (EPIPE or ECONNRESET), without waiting out the stall limit.
TEST_F(TelnetLinkTest, ClientGoneMidSendIsALostCarrier) {
  SerialOpenSocket(tcp.door);
  const std::string block(64 * 1024, '\xdb');
  SerialSend(block);
  tcp.ResetClient();
  usleep(50'000);
  for (int i = 0; i < 64 && losses == 0; ++i) {
    SerialSend(block);
    CarrierStepBoundary();
  }
  EXPECT_EQ(losses, 1);
  EXPECT_NE(SerialCarrierLost(), 0);
}

TEST_F(TelnetLinkTest, CloseLeavesTheSocketOpenForTheBbs) {
  SerialOpenSocket(tcp.door);
  SerialClose();
  ASSERT_NE(fcntl(tcp.door, F_GETFD), -1);
  ASSERT_EQ(write(tcp.door, "board", 5), 5);
  EXPECT_EQ(tcp.ClientReceives(), "board");
}

TEST_F(TelnetLinkTest, HangUpShutsTheSocketDown) {
  SerialOpenSocket(tcp.door);
  SerialSetDtr(0);
  EXPECT_TRUE(tcp.ClientSeesEnd());
  SerialSetDtr(1);
  SerialSend("ATH1\r\n");  // what the shutdown's hang-up sends: goes nowhere
  SerialClose();
  EXPECT_EQ(fcntl(tcp.door, F_GETFD), -1) << "a hung-up socket is closed at the end";
  tcp.door = -1;
}

// A port refresh lets go of the link and takes it up again: a negotiation
// split across it is still one.
TEST_F(TelnetLinkTest, RefreshKeepsTheStream) {
  SerialOpenSocket(tcp.door);
  tcp.ClientSends(Bytes({IAC}));
  usleep(50'000);
  EXPECT_EQ(DoorReadsNow(), "");
  SerialSuspend();
  SerialOpenSocket(tcp.door);
  ASSERT_TRUE(SerialIsOpen());
  tcp.ClientSends(Bytes({DO, ECHO}) + "k");
  EXPECT_EQ(DoorReads(), "k");
  EXPECT_EQ(tcp.ClientReceives(), Bytes({IAC, WILL, ECHO}));
}

TEST_F(TelnetLinkTest, DescriptorThatIsNoSocketFailsToOpen) {
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  struct Case {
    int fd;
    int error;
  };
  for (const Case& c : {Case{pipeFds[0], ENOTSOCK}, Case{-1, EBADF}, Case{999, EBADF}}) {
    SerialOpenSocket(c.fd);
    EXPECT_FALSE(SerialIsOpen()) << c.fd;
    EXPECT_NE(SerialCarrierLost(), 0) << c.fd;
    EXPECT_EQ(SerialLastOpenFailure().device, "socket " + std::to_string(c.fd));
    EXPECT_EQ(SerialLastOpenFailure().systemError, c.error) << c.fd;
    SerialClose();
  }
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// A UTF-8 caller on the socket: the translation sits above the telnet layer.
TEST_F(TelnetLinkTest, Utf8CallerOnTheSocket) {
  SerialSetUtf8(true);
  SerialOpenSocket(tcp.door);
  SerialSend("\xcd\xdb\xff");
  EXPECT_EQ(tcp.ClientReceives(), "\u2550\u2588\u00a0");
  tcp.ClientSends("\u00e9" + Bytes({IAC, DO, ECHO}) + "\u20acZ");
  EXPECT_EQ(DoorReads(), "\x82Z");
}

}  // namespace
}  // namespace door::test
