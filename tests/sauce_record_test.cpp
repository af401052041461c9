// The SAUCE reader: the record's fields, and where a file's screen ends.
#include "support/sauce_record.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/case_names.h"
#include "support/sauce_bytes.h"

namespace door::test {
namespace {

// Reads from bytes as a file would: fewer bytes at the end, none past it.
ByteReader ReaderOf(const std::string& bytes) {
  // The string is captured by reference and not copied, so it must outlive the returned reader.
  // The callers here use the reader up within the full expression or keep the string in a local.
  return [&bytes](int64_t offset, size_t count) -> std::string {
    // This guard must come before substr, which throws for a position past the end. A negative
    // offset would turn into a huge one in the cast. An offset equal to the size gives an empty
    // string as well.
    if (offset < 0 || static_cast<size_t>(offset) >= bytes.size()) return {};
    return bytes.substr(static_cast<size_t>(offset), count);
  };
}

// Passes the true size of bytes. The test of a shrunken file calls FindSauce directly because it
// needs a size that disagrees with the reader.
SauceLayout Find(const std::string& bytes) {
  return FindSauce(static_cast<int64_t>(bytes.size()), ReaderOf(bytes));
}

TEST(SauceRecord, FieldsComeOffTheirOffsetsWithoutPadding) {
  SauceFields f;
  f.title = "Harbour at night";
  f.author = "Dana";
  f.group = "Lights";
  // The two bytes differ, so their order matters too: 1 * 256 + 8 is 264, while swapped bytes
  // would give 0x0801, or 2049.
  f.width = 0x0108;  // both bytes matter: 264 columns
  f.comments = 3;
  const auto record = ParseSauceRecord(SauceRecordBytes(f));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->title, "Harbour at night");
  EXPECT_EQ(record->author, "Dana");  // padded with NULs
  EXPECT_EQ(record->group, "Lights");
  // Not set above, so this is the date that SauceFields fills in by default.
  EXPECT_EQ(record->date, "19941221");
  EXPECT_EQ(record->tinfo1, 264);
  EXPECT_EQ(record->comments, 3);
  EXPECT_EQ(record->Columns(), 264);
}

TEST(SauceRecord, FullWidthTextsAndHighCharactersAreKept) {
  SauceFields f;
  // 35 bytes fill the title field, leaving no padding and no NUL to stop at. The byte 0xdb is also
  // negative where char is signed, so a trim that compared signed values could eat it.
  const std::string title(35, '\xdb');  // full blocks to the last byte
  f.title = title;
  // Blanks in front belong to the text, and only what follows it may be trimmed.
  f.author = "  lead blanks";
  const auto record = ParseSauceRecord(SauceRecordBytes(f));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->title, title);
  EXPECT_EQ(record->author, "  lead blanks");
}

TEST(SauceRecord, AnythingButExactly128BytesWithTheSignatureIsNone) {
  const std::string good = SauceRecordBytes();
  SauceFields otherVersion;
  otherVersion.signature = "SAUCE01";
  SauceFields lowerCase;
  lowerCase.signature = "sauce00";
  // In order: nothing, one byte short, one byte long, two records of full length whose signature
  // is off in version or in case, and the bare signature with no record behind it.
  for (const std::string& bytes :
       {std::string(), good.substr(0, 127), good + " ", SauceRecordBytes(otherVersion),
        SauceRecordBytes(lowerCase), std::string("SAUCE00")}) {
    SCOPED_TRACE(bytes.size());
    EXPECT_FALSE(ParseSauceRecord(bytes));
  }
  // The unchanged record parses, so the refusals above come from the one thing altered in each.
  EXPECT_TRUE(ParseSauceRecord(good));
}

TEST(SauceRecord, ColumnsOnlyForDataThatGivesAWidth) {
  struct Case {
    uint8_t dataType, fileType;
    uint16_t width;
    // The expected answer of Columns(), where 0 means that the record gives no width in
    // characters.
    uint16_t columns;
  };
  // Binary text holds half its width in the file type, so 80 there means 160 columns and the width
  // field of 0 is not consulted. The other rows that give columns take them straight from the
  // width field.
  for (const Case c : {Case{1, 0, 80, 80}, Case{1, 1, 132, 132}, Case{1, 2, 80, 80},
                       Case{1, 8, 100, 100}, Case{1, 3, 640, 0} /* RIP: pixels */,
                       Case{1, 6, 80, 0} /* HTML */, Case{5, 80, 0, 160} /* binary text */,
                       Case{6, 0, 90, 90} /* XBin */, Case{0, 0, 80, 0}, Case{2, 0, 80, 0}}) {
    // to_string prints the numbers, where streaming a uint8_t would print a character.
    SCOPED_TRACE(std::to_string(c.dataType) + "/" + std::to_string(c.fileType));
    SauceFields f;
    f.dataType = c.dataType;
    f.fileType = c.fileType;
    f.width = c.width;
    const auto record = ParseSauceRecord(SauceRecordBytes(f));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Columns(), c.columns);
  }
}

struct LayoutCase {
  const char* name;
  std::string file;
  int64_t length;  // the screen's bytes
  bool record;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Sets only the count in the record and adds no comment lines, so a case can make the count and
// the file's content disagree.
SauceFields WithComments(uint8_t count) {
  SauceFields f;
  f.comments = count;
  return f;
}

SauceFields WithSignature(std::string_view signature) {
  SauceFields f;
  f.signature = signature;
  return f;
}

const std::string kArt(300, 'a');
const std::string kEof = "\x1a";

class SauceLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The lengths follow from the sizes of the parts: a record is 128 bytes, and a comment block is 5
// for "COMNT" plus 64 for each line. The 300 bytes of art, a Ctrl-Z and a record make 429, which
// is the expected length where no record is accepted and the whole file counts as screen. One
// comment line needs 69 bytes, so with 68 before the record its block would start at -1 and the
// record is refused, leaving 68 + 128 = 196.
TEST_P(SauceLayoutTest, ScreenEndsBeforeTheTrailer) {
  const LayoutCase& c = GetParam();
  const SauceLayout layout = Find(c.file);
  EXPECT_EQ(layout.contentLength, c.length);
  EXPECT_EQ(layout.record.has_value(), c.record);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SauceLayoutTest,
    ::testing::Values(
        LayoutCase{"NoComments", kArt + kEof + SauceRecordBytes(), 300, true},
        LayoutCase{"TwoCommentLines",
                   kArt + kEof + SauceComments({"one", "two"}) + SauceRecordBytes(WithComments(2)),
                   300, true},
        LayoutCase{"NoCtrlZBeforeTheRecord", kArt + SauceRecordBytes(), 300, true},
        LayoutCase{"NoCtrlZBeforeTheComments",
                   kArt + SauceComments({"one"}) + SauceRecordBytes(WithComments(1)), 300, true},
        // Only the one Ctrl-Z right before the trailer is the end-of-file mark.
        LayoutCase{"TwoCtrlZ", kArt + kEof + kEof + SauceRecordBytes(), 301, true},
        // The count says comments, but no "COMNT" where they would start: the
        // record (and the Ctrl-Z before it) alone are held back.
        LayoutCase{"CommentsCountedButNotThere",
                   kArt + kEof + SauceRecordBytes(WithComments(1)), 300, true},
        LayoutCase{"CountReachesBeforeTheFile", kArt + kEof + SauceRecordBytes(WithComments(200)),
                   429, false},
        LayoutCase{"CountReachesOneBytePastTheStart",
                   std::string(68, 'a') + SauceRecordBytes(WithComments(1)), 196, false},
        LayoutCase{"CommentsFromTheFirstByte",
                   SauceComments({"one"}) + SauceRecordBytes(WithComments(1)), 0, true},
        LayoutCase{"WrongSignature", kArt + kEof + SauceRecordBytes(WithSignature("SAUCE99")),
                   429, false},
        LayoutCase{"RecordAlone", SauceRecordBytes(), 0, true},
        LayoutCase{"ShorterThanARecord", "SAUCE00" + std::string(100, ' '), 107, false},
        LayoutCase{"Empty", "", 0, false},
        LayoutCase{"CtrlZMidFile", std::string(100, 'a') + kEof + std::string(100, 'b'), 201,
                   false}),
    [](const auto& p) { return CaseName(p.index, p.param.name); });

TEST(SauceLayout, FileThatShrankUnderTheReaderHasNoRecord) {
  const std::string file = kArt + kEof + SauceRecordBytes();
  // The size was taken before the file lost its last byte.
  const std::string shrunk = file.substr(0, file.size() - 1);
  // The size says 429, so the record should start at 301, but only 127 bytes can be read from
  // there. The length falls back to the size passed in, not to the 428 bytes that are left.
  const SauceLayout layout = FindSauce(static_cast<int64_t>(file.size()), ReaderOf(shrunk));
  EXPECT_FALSE(layout.record);
  EXPECT_EQ(layout.contentLength, static_cast<int64_t>(file.size()));
}

}  // namespace
}  // namespace door::test
