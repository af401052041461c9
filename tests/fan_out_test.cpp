// The two copies of the door's output: which screen gets one, by the call's
// local mode and the sysop's screen display.
#include <string>

#include "base/door_state.h"
#include "console/console.h"
#include "display/fan_out.h"
#include "support/door_test.h"

namespace door::test {
namespace {

struct CopyCase {
  int16_t localMode;
  int16_t screenDisplay;
  bool callerCopy;
  bool mirrorCopy;
};

class FanOutTest : public DoorTest {};

TEST_F(FanOutTest, EachScreenGetsItsCopyByItsOwnRule) {
  const CopyCase cases[] = {
      {0, -1, true, true},
      {0, 0, true, false},
      {1, -1, false, true},
      {1, 0, false, false},
      {0, 1, true, true},  // any nonzero switch is on
  };
  for (const CopyCase& c : cases) {
    ConsoleReset();
    TestLink& link = OpenTestLink();
    link.sent.clear();
    ds.localMode = c.localMode;
    ds.screenDisplay = c.screenDisplay;
    const std::string where =
        "localMode " + std::to_string(c.localMode) + " screenDisplay " + std::to_string(c.screenDisplay);

    ToBoth("AB");
    ToCaller("C");
    ToMirror("D");
    ToMirrorAt(3, 5, "E");
    bool drawn = false;
    OnMirror([&drawn] { drawn = true; });

    EXPECT_EQ(CallerGetsCopy(), c.callerCopy) << where;
    EXPECT_EQ(MirrorGetsCopy(), c.mirrorCopy) << where;
    EXPECT_EQ(link.sent, c.callerCopy ? "ABC" : "") << where;
    EXPECT_EQ(ScreenText(1, 1, 3), c.mirrorCopy ? "ABD" : "   ") << where;
    EXPECT_EQ(ScreenText(3, 5, 5), c.mirrorCopy ? "E" : " ") << where;
    EXPECT_EQ(drawn, c.mirrorCopy) << where;
  }
}

}  // namespace
}  // namespace door::test
