// The carrier-loss event: when a raise is remembered, when it is delivered.
#include <string>
#include <vector>

#include "display/color_print.h"
#include "serial/serial.h"
#include "support/door_test.h"
#include "support/dos_services.h"

namespace door {
namespace {

std::vector<std::string> journal;
int handlerRuns = 0;

void CountingHandler() { ++handlerRuns; journal.push_back("handler"); }

void EndingHandler() {
  ++handlerRuns;
  throw DoorEnd{7};
}

// Stands for CheckCarrier on a dead line: it writes to the caller (which
// finds the carrier down again) and passes step boundaries of its own.
void ResendingHandler() {
  ++handlerRuns;
  SerialSend("Carrier lost ...");
  CarrierStepBoundary();
  SerialSend(" Loading ");
  CarrierStepBoundary();
}

class CarrierEventTest : public test::DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    journal.clear();
    handlerRuns = 0;
  }

  // A routine of three steps with a step boundary between each two.
  static void ThreeStepRoutine() {
    journal.push_back("step 1");
    CarrierStepBoundary();
    journal.push_back("step 2");
    CarrierStepBoundary();
    journal.push_back("step 3");
  }
};

TEST_F(CarrierEventTest, DisabledAtStartAndRaiseWhileDisabledIsLost) {
  EXPECT_FALSE(CarrierEventEnabled());
  CarrierRaise();
  CarrierEventOn(CountingHandler);
  EXPECT_FALSE(CarrierEventPending());
  CarrierStepBoundary();
  EXPECT_EQ(handlerRuns, 0);
}

TEST_F(CarrierEventTest, RaisesWhileEnabledAreDeliveredOnceAtTheNextBoundary) {
  CarrierEventOn(CountingHandler);
  CarrierRaise();
  CarrierRaise();
  EXPECT_EQ(handlerRuns, 0) << "a raise is never delivered inside the raising operation";
  EXPECT_TRUE(CarrierEventPending());
  CarrierStepBoundary();
  EXPECT_EQ(handlerRuns, 1);
  CarrierStepBoundary();
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_TRUE(CarrierEventEnabled()) << "delivery leaves the event armed";
}

TEST_F(CarrierEventTest, HandlerThatReturnsLetsTheRoutineGoOn) {
  CarrierEventOn(CountingHandler);
  journal.push_back("raise");
  CarrierRaise();
  ThreeStepRoutine();
  EXPECT_EQ(journal, (std::vector<std::string>{"raise", "step 1", "handler", "step 2", "step 3"}));
}

TEST_F(CarrierEventTest, HandlerThatEndsTheDoorStopsTheRoutineAndCanRunAgainLater) {
  CarrierEventOn(EndingHandler);
  CarrierRaise();
  EXPECT_EQ(test::ExpectEnd(ThreeStepRoutine), 7);
  EXPECT_EQ(journal, (std::vector<std::string>{"step 1"}));

  CarrierRaise();
  EXPECT_EQ(test::ExpectEnd([] { CarrierStepBoundary(); }), 7);
  EXPECT_EQ(handlerRuns, 2);
}

TEST_F(CarrierEventTest, SwitchingOffForgetsAPendingRaiseAndLosesLaterOnes) {
  // The hang-up of a log-off: off before DTR drops the carrier.
  CarrierEventOn(CountingHandler);
  CarrierRaise();
  CarrierEventOff();
  CarrierStepBoundary();
  CarrierRaise();
  CarrierStepBoundary();
  CarrierEventOn(CountingHandler);
  CarrierStepBoundary();
  EXPECT_EQ(handlerRuns, 0);
}

TEST_F(CarrierEventTest, HandlerWritingToTheGoneCallerIsNotEnteredAgain) {
  TestLink& link = OpenTestLink();
  link.carrier = false;
  CarrierEventOn(ResendingHandler);
  SerialSend("page text");
  CarrierStepBoundary();
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_FALSE(CarrierEventPending());
  EXPECT_EQ(link.sent, "");
}

TEST_F(CarrierEventTest, CarrierDroppingInASendIsTakenAfterTheBlockAtTheNextStep) {
  TestLink& link = OpenTestLink();
  link.dropCarrierAfter = 4;
  CarrierEventOn(CountingHandler);
  SerialSend("BLOCK-ONE");
  journal.push_back("block sent");
  CarrierStepBoundary();
  SerialSend("BLOCK-TWO");
  EXPECT_EQ(link.sent, "BLOC") << "the rest of a send is dropped once the carrier goes";
  EXPECT_EQ(journal, (std::vector<std::string>{"block sent", "handler"}));
}

// What the handler saw of ColorPrint's one-shot raw flag, which ColorPrint
// clears at its very end: 1 means the handler ran inside it.
int16_t rawOutputSeenByHandler = -1;
void RawOutputRecordingHandler() {
  ++handlerRuns;
  rawOutputSeenByHandler = ds.rawOutput;
}

TEST_F(CarrierEventTest, AnOutputRoutineIsOneStepTakenWhenItReturnsNeverInside) {
  // ColorPrint with a line break runs NewLines inside it, itself an output
  // routine with a step at its end: the hang-up met in the text's send is
  // taken only when the outer ColorPrint has returned.
  TestLink& link = RemoteAnsiCaller();
  link.dropCarrierAfter = 10;
  CarrierEventOn(RawOutputRecordingHandler);
  ds.rawOutput = 1;
  ColorPrint("a text longer than the carrier lasted", {.newline = true});
  EXPECT_EQ(handlerRuns, 1);
  EXPECT_EQ(rawOutputSeenByHandler, 0) << "the handler ran before ColorPrint ended";
}

TEST_F(CarrierEventTest, HeldStepsKeepTheRaiseForTheFirstBoundaryAfterThem) {
  // A writer or the error report holds the steps: neither its own output nor
  // a Delay in it delivers the event.
  TestLink& link = RemoteAnsiCaller();
  CarrierEventOn(CountingHandler);
  {
    const StepHold hold;
    link.carrier = false;
    ColorPrint("inside a writer", {});
    Delay(1);
    CarrierStepBoundary();
    EXPECT_EQ(handlerRuns, 0);
    EXPECT_TRUE(CarrierEventPending());
  }
  CarrierStepBoundary();
  EXPECT_EQ(handlerRuns, 1);
}

TEST_F(CarrierEventTest, ADelayAsksTheLinkEachSecondWhileTheEventIsOn) {
  TestLink& link = RemoteAnsiCaller();
  CarrierEventOn(EndingHandler);
  clock().onWait = [&link](ManualClock& c) {
    if (c.ElapsedMs() >= 3000) link.carrier = false;
  };
  EXPECT_EQ(test::ExpectEnd([] { Delay(60); }), 7);
  EXPECT_EQ(clock().ElapsedMs(), 3000) << "the pause ends at the second the carrier went";
}

TEST_F(CarrierEventTest, WaitingOnALinkWithoutCarrierRaisesAndAnswersNothing) {
  TestLink& link = OpenTestLink();
  link.incoming = "x";
  link.carrier = false;
  CarrierEventOn(CountingHandler);
  EXPECT_EQ(SerialWaiting(), 0);
  EXPECT_TRUE(CarrierEventPending());
}

TEST_F(CarrierEventTest, LocalRunNeverRaises) {
  // No link opened, as in a local run; even a test link that is closed.
  CarrierEventOn(CountingHandler);
  SerialSend("hello");
  EXPECT_EQ(SerialWaiting(), 0);
  EXPECT_EQ(SerialCarrierLost(), 0);
  TestLink& link = OpenTestLink();
  link.carrier = false;
  SerialClose();
  SerialSend("hello");
  EXPECT_EQ(SerialWaiting(), 0);
  CarrierStepBoundary();
  EXPECT_EQ(handlerRuns, 0);
}

}  // namespace
}  // namespace door
