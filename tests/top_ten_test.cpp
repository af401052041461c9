// TopTenList: the question, the pointer file and the list in its colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/door_state.h"
#include "support/input_fixture.h"
#include "jmblin/top_ten.h"
#include "serial/serial.h"

namespace door::test {
namespace {

// Exercises TopTenList end to end: each test writes a pointer file and a list file as its case
// needs, makes the call, then checks the drawn screen, the bytes sent to the caller and which
// files remain. The pointer KIVO.BUL holds the name of the list, and that name stays in
// ds.topTenFile for later calls. A "y" or "Y" argument puts a question first, which the test
// answers through the link's incoming text.
const std::string kApology = "Sorry, couldn't find the Top Ten List!";

std::string ListLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Place " + std::to_string(i) + "\r\n";
  return text;
}

class TopTenTest : public CallFixture {
 protected:
  void SetUp() override {
    CallFixture::SetUp();
    // The blanks around the name are deliberate: the tests store the pointer as KIVO.BUL, so it is
    // found only if they are dropped.
    ds.doorShortName = " KIVO ";
    TestLink& link = Caller();
    // Every wait is answered with ENTER (the continue prompt).
    clock().onWait = [&link](ManualClock&) { link.incoming += "\r"; };
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir() / name); }
};

TEST_F(TopTenTest, FourteenLinesInTheirColours) {
  WriteFile("KIVO.BUL", "TOPTEN.LST\r\n");
  WriteFile("TOPTEN.LST", ListLines(15));
  TopTenList("N");  // anything but Y: no question
  EXPECT_EQ(ds.topTenFile, "TOPTEN.LST");
  const uint8_t colours[] = {0x0F, 0x0A, 0x0E, 0x0C, 0x0B, 0x0B, 0x0B,
                             0x0B, 0x0B, 0x0B, 0x0B, 0x0B, 0x0B, 0x0E};
  for (int row = 1; row <= 14; ++row) {
    SCOPED_TRACE(row);
    // Cutting to nine characters also checks the blanks after the number: row 1 expects "Place 1"
    // and two blanks, row 10 "Place 10" and one.
    EXPECT_EQ(ScreenText(row, 1, 9), ("Place " + std::to_string(row) + "   ").substr(0, 9));
    EXPECT_EQ(ScreenAttr(row, 1), colours[row - 1]);
  }
  EXPECT_EQ(ScreenText(15), std::string(80, ' ')) << "only 14 lines are shown";
  EXPECT_EQ(UseTestLink().sent.find("Place 15"), std::string::npos);
  EXPECT_NE(UseTestLink().sent.find(") to Continue "), std::string::npos);
}

TEST_F(TopTenTest, ShorterListStopsAtItsEnd) {
  WriteFile("KIVO.BUL", "TOPTEN.LST\r\n");
  WriteFile("TOPTEN.LST", ListLines(3));
  TopTenList("x");
  EXPECT_EQ(ScreenText(3, 1, 7), "Place 3");
  EXPECT_EQ(ScreenText(4, 1, 7), std::string(7, ' '));
  EXPECT_NE(UseTestLink().sent.find(") to Continue "), std::string::npos);
}

TEST_F(TopTenTest, NoToTheQuestionReturnsAtOnce) {
  WriteFile("KIVO.BUL", "TOPTEN.LST\r\n");
  WriteFile("TOPTEN.LST", ListLines(14));
  for (const char* answer : {"n", "N"}) {
    SCOPED_TRACE(answer);
    TestLink& link = UseTestLink();
    link.sent.clear();
    // The answer is queued before the call, so it is read ahead of any ENTER that the wait hook
    // appends.
    link.incoming = answer;
    TopTenList("y");
    // Sixteen blanks lead the question, which puts its first letter in column 17, where the colour
    // is checked. The answer is echoed in the case it was typed.
    const std::string question =
        "                Would you like to see the Top Ten List? [Y/n] > " + std::string(answer);
    EXPECT_EQ(ScreenText(11), question + std::string(80 - question.size(), ' '));
    EXPECT_EQ(ScreenAttr(11, 17), 0x0E);
    EXPECT_EQ(link.sent.find("Place"), std::string::npos);
    EXPECT_EQ(link.sent.find("Press"), std::string::npos);
  }
}

TEST_F(TopTenTest, AnyOtherAnswerShowsTheList) {
  WriteFile("KIVO.BUL", "TOPTEN.LST\r\n");
  WriteFile("TOPTEN.LST", ListLines(14));
  UseTestLink().incoming = "\r";
  TopTenList("Y");
  EXPECT_EQ(ScreenText(1, 1, 7), "Place 1");
}

TEST_F(TopTenTest, BrokenPointerFileIsDeletedWithAnApology) {
  // LIST.TXT does not exist either, but a missing list alone leaves the pointer in place, as the
  // "no list" case below shows; the deletion comes from the pointer's own content.
  WriteFile("KIVO.BUL", "LIST.TXT\r");  // 9 bytes
  TopTenList("N");
  EXPECT_FALSE(Exists("KIVO.BUL"));
  const TestLink& link = UseTestLink();
  EXPECT_NE(link.sent.find(kApology + "\x1b[0m\x07"), std::string::npos);
  EXPECT_NE(ScreenText(3).find(kApology), std::string::npos);
  EXPECT_NE(link.sent.find(") to Continue "), std::string::npos);
}

TEST_F(TopTenTest, MissingPointerOrListGetsTheApologyAndDeletesNothing) {
  struct Case {
    const char* name;
    bool pointer;
    bool list;
  };
  // The case without a pointer goes first, while no earlier call in this test can have left a name
  // in ds.topTenFile.
  for (const Case& c : {Case{"no pointer", false, true}, Case{"no list", true, false}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir() / "KIVO.BUL");
    std::filesystem::remove(dir() / "TOPTEN.LST");
    if (c.pointer) WriteFile("KIVO.BUL", "TOPTEN.LST\r\n");
    if (c.list) WriteFile("TOPTEN.LST", ListLines(14));
    TestLink& link = UseTestLink();
    link.sent.clear();
    TopTenList("N");
    EXPECT_NE(link.sent.find(kApology), std::string::npos);
    EXPECT_EQ(Occurrences(link.sent, "\x07"), 1);
    // Comparing with the case's own flags shows that a file that was there stays and that none is
    // created.
    EXPECT_EQ(Exists("KIVO.BUL"), c.pointer);
    EXPECT_EQ(Exists("TOPTEN.LST"), c.list);
  }
}

TEST_F(TopTenTest, ListNameIsKeptWhenThePointerGoesAway) {
  WriteFile("KIVO.BUL", "TOPTEN.LST\r\n");
  WriteFile("TOPTEN.LST", ListLines(14));
  TopTenList("N");
  // With the pointer gone, the second call can reach the list only through the name kept by the
  // first.
  std::filesystem::remove(dir() / "KIVO.BUL");
  TestLink& link = UseTestLink();
  link.sent.clear();
  TopTenList("N");
  EXPECT_EQ(ds.topTenFile, "TOPTEN.LST");
  EXPECT_EQ(ScreenText(1, 1, 7), "Place 1");
  EXPECT_EQ(ScreenText(14, 1, 8), "Place 14");
  EXPECT_EQ(link.sent.find(kApology), std::string::npos);
  EXPECT_EQ(Occurrences(link.sent, "\x07"), 0);
}

}  // namespace
}  // namespace door::test
