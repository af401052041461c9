// The three record tables of the PCBOARD.SYS family: a row that a reader
// takes or a writer stores must have the codec for it, or the first call
// that reaches it would crash.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "getsys/pcboard_sys_table.h"
#include "getsys/users_file_table.h"
#include "getsys/users_sys_table.h"

namespace door::test {
namespace {

void ExpectCodecs(std::span<const RecordField> table, const std::string& name) {
  for (const RecordField& row : table) {
    if (row.readBy != Formats::None) {
      EXPECT_NE(row.codec.read, nullptr) << name << " offset " << row.offset;
    }
    if (row.writtenBy != Formats::None) {
      EXPECT_NE(row.codec.write, nullptr) << name << " offset " << row.offset;
    }
    EXPECT_TRUE(row.readBy != Formats::None || row.writtenBy != Formats::None)
        << name << " offset " << row.offset << " is neither read nor written";
  }
}

TEST(RecordTables, EveryReadOrWrittenRowHasItsCodec) {
  ExpectCodecs(kPcboardSys, "PCBOARD.SYS");
  ExpectCodecs(kUsersFile, "users file");
  ExpectCodecs(kUsersSys, "USERS.SYS");
}

}  // namespace
}  // namespace door::test
