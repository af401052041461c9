// The serial operations over the in-memory test link, and the states of an
// open, closed and failed link.
#include <csignal>
#include <ios>
#include <ostream>
#include <string>

#include "support/case_names.h"
#include "serial/serial.h"
#include "support/door_test.h"

namespace door {
namespace {

// The carrier event takes a plain function, which can't reach the fixture, so the count lives here
// and SetUp sets it back to 0 for each test.
int raisesSeen = 0;
void CountRaise() { ++raisesSeen; }

class SerialLinkTest : public test::DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    raisesSeen = 0;
  }
};

TEST_F(SerialLinkTest, TestLinkCarriesBytesBothWaysInOrder) {
  TestLink& link = UseTestLink();
  EXPECT_TRUE(link.open);
  // UseTestLink opens the link itself, so a test has one open on the count before it calls
  // SerialOpen.
  EXPECT_EQ(link.opens, 1);
  EXPECT_TRUE(SerialIsOpen());
  EXPECT_EQ(SerialInputFd(), -1);

  // Every byte value goes through, including NUL, so the send must work by length and leave
  // control bytes as they are. The empty send must add nothing.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  SerialSend(all);
  SerialSend("");
  SerialSend("\r\n");
  EXPECT_EQ(link.sent, all + "\r\n");

  // The explicit length keeps the NUL in the middle, which would otherwise end the string after
  // "A".
  link.incoming = std::string("A\0\xff", 3);
  std::string got;
  while (SerialWaiting() != 0) got += static_cast<char>(SerialRead());
  EXPECT_EQ(got, std::string("A\0\xff", 3));
  EXPECT_EQ(SerialRead(), 0) << "a read with nothing waiting answers 0 at once";
}

TEST_F(SerialLinkTest, PurgeAndDtrReachTheTestLink) {
  TestLink& link = UseTestLink();
  link.incoming = "[6n answer";
  SerialPurge();
  EXPECT_EQ(link.incoming, "");
  EXPECT_EQ(link.purges, 1);
  EXPECT_EQ(SerialWaiting(), 0);

  SerialSetDtr(0);
  EXPECT_FALSE(link.dtr);
  SerialSetDtr(1);
  EXPECT_TRUE(link.dtr);
}

TEST_F(SerialLinkTest, ClosedLinkKeepsWhatWasSentAndIgnoresEverything) {
  TestLink& link = UseTestLink();
  SerialSend("bye");
  SerialClose();
  EXPECT_FALSE(link.open);
  EXPECT_EQ(link.closes, 1);
  EXPECT_FALSE(SerialIsOpen());

  // Set after the close so that the calls below have something to get wrong: a byte that could be
  // read and a carrier that could be reported as lost.
  link.incoming = "x";
  link.carrier = false;
  CarrierEventOn(CountRaise);
  SerialSend("after close");
  SerialPurge();
  SerialSetDtr(0);
  EXPECT_EQ(SerialWaiting(), 0);
  EXPECT_EQ(SerialRead(), 0);
  EXPECT_EQ(SerialCarrierLost(), 0) << "a closed link reports no carrier loss";
  EXPECT_FALSE(CarrierEventPending());
  EXPECT_EQ(link.sent, "bye");
  // The purge and the DTR change stopped at the closed link and never reached the test link.
  EXPECT_EQ(link.purges, 0);
  EXPECT_TRUE(link.dtr);
}

TEST_F(SerialLinkTest, ReopeningFindsTheSameTestLink) {
  TestLink& link = UseTestLink();
  SerialClose();
  int16_t irq = 4;
  // The last argument selects the mode, 0 for UART and 1 for FOSSIL. In FOSSIL mode the second
  // argument also brings back the answer word, while here it must keep its 4.
  SerialOpen(1, irq, 0, 0, 0, 3, 0);
  EXPECT_TRUE(link.open);
  EXPECT_EQ(irq, 4) << "UART mode gives no answer";
  EXPECT_EQ(link.opens, 2);
  EXPECT_EQ(&UseTestLink(), &link);
  EXPECT_EQ(link.opens, 2) << "asking again for an open test link does not reopen it";
}

struct FossilCase {
  int16_t answer;
  bool opens;
};

void PrintTo(const FossilCase& c, std::ostream* os) { *os << "answer 0x" << std::hex << c.answer; }

class SerialFossilAnswerTest : public SerialLinkTest,
                               public ::testing::WithParamInterface<FossilCase> {};

TEST_P(SerialFossilAnswerTest, FossilOpenAnswersTheScriptedWord) {
  TestLink& link = UseTestLink();
  // UseTestLink has already opened the link, so it is closed first and the scripted answer is set
  // before the open that reads it.
  SerialClose();
  link.fossilAnswer = GetParam().answer;
  int16_t word = 0;
  SerialOpen(1, word, 0, 0, 0, 3, 1);
  EXPECT_EQ(word, GetParam().answer);
  EXPECT_EQ(SerialIsOpen(), GetParam().opens);
  EXPECT_EQ(link.open, GetParam().opens);
  // A refused open counts as a lost carrier, unlike a link that was closed on purpose.
  EXPECT_EQ(SerialCarrierLost() != 0, !GetParam().opens);
}

// 0x1953 is not zero but still must not open the link, so the answer has to be compared with
// 0x1954 exactly.
INSTANTIATE_TEST_SUITE_P(Answers, SerialFossilAnswerTest,
                         ::testing::Values(FossilCase{0x1954, true}, FossilCase{0, false},
                                           FossilCase{0x1953, false}),
                         [](const auto& p) {
                           // PrintToString goes through PrintTo above, so the name carries the
                           // answer in hex.
                           return test::CaseName(p.index, ::testing::PrintToString(p.param));
                         });

// Waiting and sending each lead to a raise, and a step boundary after each lets it be delivered,
// which makes two. The byte "y" is hidden while the carrier is down but not thrown away, so it
// counts as waiting again once the carrier is back.
TEST_F(SerialLinkTest, CarrierDownMakesWaitingAndSendingRaise) {
  TestLink& link = UseTestLink();
  CarrierEventOn(CountRaise);
  link.incoming = "y";
  link.carrier = false;
  EXPECT_NE(SerialCarrierLost(), 0);
  EXPECT_EQ(SerialWaiting(), 0);
  CarrierStepBoundary();
  SerialSend("lost");
  CarrierStepBoundary();
  EXPECT_EQ(raisesSeen, 2);
  EXPECT_EQ(link.sent, "");

  link.carrier = true;
  EXPECT_EQ(SerialCarrierLost(), 0);
  EXPECT_EQ(SerialWaiting(), 1);
}

TEST_F(SerialLinkTest, DropCarrierAfterCountsDeliveredBytesAcrossSends) {
  TestLink& link = UseTestLink();
  // The limit runs over both sends: "abc" uses 3 of the 5 bytes, so the second send delivers "de",
  // drops the carrier and loses "fgh".
  link.dropCarrierAfter = 5;
  SerialSend("abc");
  EXPECT_TRUE(link.carrier);
  SerialSend("defgh");
  EXPECT_FALSE(link.carrier);
  EXPECT_EQ(link.sent, "abcde");
  EXPECT_NE(SerialCarrierLost(), 0);
}

TEST_F(SerialLinkTest, WaitInputAnswersAtOnceForWaitingBytesElseWaitsThroughTheClock) {
  TestLink& link = UseTestLink();
  link.incoming = "k";
  EXPECT_TRUE(SerialWaitInput(-1, 500));
  // No time may pass when a byte is already there. The 500 further down is therefore the second
  // wait alone, since the elapsed time is not reset in between.
  EXPECT_EQ(clock().ElapsedMs(), 0);

  link.incoming.clear();
  EXPECT_FALSE(SerialWaitInput(-1, 500));
  EXPECT_EQ(clock().ElapsedMs(), 500);
}

TEST_F(SerialLinkTest, HangupSignalIsALostCarrierUntilReset) {
  // The handler must be in place before the raise, because SIGHUP ends the process by default.
  SerialInstallSignals();
  TestLink& link = UseTestLink();
  CarrierEventOn(CountRaise);
  std::raise(SIGHUP);
  EXPECT_TRUE(link.carrier) << "the signal itself touches nothing but a flag";
  EXPECT_NE(SerialCarrierLost(), 0);
  SerialSend("gone");
  CarrierStepBoundary();
  EXPECT_EQ(raisesSeen, 1);
  EXPECT_EQ(link.sent, "");

  // The reset clears the hangup flag, which the test link knows nothing of, so a fresh request for
  // the link finds the carrier up.
  SerialReset();
  UseTestLink();
  EXPECT_EQ(SerialCarrierLost(), 0);
}

TEST_F(SerialLinkTest, FailedOpenIsADownCarrierUntilClosed) {
  SerialReset();  // no test link: UART mode opens a device
  // Port number 3 takes its device path from the variable COM3. The path doesn't exist, so the
  // open fails, and the variable is removed right after the open to keep it from later tests.
  setenv("COM3", "/nonexistent/port", 1);
  int16_t irq = 0;
  SerialOpen(3, irq, 0, 0, 0, 3, 0);
  unsetenv("COM3");
  CarrierEventOn(CountRaise);
  EXPECT_FALSE(SerialIsOpen());
  EXPECT_NE(SerialCarrierLost(), 0);
  EXPECT_EQ(SerialWaiting(), 0);
  CarrierStepBoundary();
  EXPECT_EQ(raisesSeen, 1);
  // Closing ends the failed state: the link counts as closed from here on, and a closed link has
  // no carrier to lose.
  SerialClose();
  EXPECT_EQ(SerialCarrierLost(), 0);
}

}  // namespace
}  // namespace door
