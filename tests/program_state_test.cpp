// One reset puts back everything a call leaves behind in the program.
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "jmblin/program_state.h"
#include "serial/serial.h"
#include "support/clock.h"
#include "support/command_tail.h"
#include "support/door_test.h"
#include "support/dos_services.h"
#include "support/failure.h"

namespace door::test {
namespace {

class ProgramStateTest : public DoorTest {};

void CarrierHandler() {}

TEST_F(ProgramStateTest, ResetLeavesNothingOfTheCallBehind) {
  ds.userName = "JOHN DOE";
  ds.dropFileType = DropFileType::DoorSys;
  LocalWrite("left over");
  LocalBeep();
  keys().Type("k");
  OpenTestLink();
  CarrierEventOn(CarrierHandler);
  CarrierRaise();
  SetExitCodeValue(62);
  SetDosVersionForTest(2);
  SetCommandTail("KIVO.CFG LOCAL");

  ResetProgramState();

  EXPECT_EQ(ds.userName, "");
  EXPECT_EQ(ds.dropFileType, DropFileType::None);
  EXPECT_EQ(ScreenText(1, 1, 9), std::string(9, ' '));
  EXPECT_EQ(LocalBeepCount(), 0);
  EXPECT_EQ(LocalReadKey(), "");  // no key source is left
  EXPECT_FALSE(SerialIsOpen());
  EXPECT_FALSE(CarrierEventEnabled());
  EXPECT_FALSE(CarrierEventPending());
  EXPECT_EQ(ExitCode(), 0);
  int16_t major = 0;
  int16_t minor = 0;
  DosVersion(major, minor);
  EXPECT_GE(major, 3);
  EXPECT_EQ(CommandTail(), "");
  EXPECT_FALSE(CommandLineSaysLocal());
  // The real clock again: the manual one stood still on 12-21-1994.
  EXPECT_GT(TheClock().Now().year, 2000);
}

}  // namespace
}  // namespace door::test
