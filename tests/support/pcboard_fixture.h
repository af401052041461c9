// A node of a PCBOARD.SYS-family BBS, made byte by byte for the tests: a
// PCBOARD.SYS, a PCBOARD.DAT, a users file of three callers and a USERS.SYS.
//
// The bytes between the fields are a pattern that no writer produces, so a
// writer that touches a byte it does not own shows up as a difference. The
// little-endian numbers are spelt out here, independently of the door's own
// field code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/door_test.h"

namespace door::test {

// The bytes of one record.
class RecordBytes {
 public:
  RecordBytes(size_t length, uint8_t seed) : bytes_(length, '\0') {
    // Never a blank, a digit or a letter: a stray write of text shows.
    for (size_t i = 0; i < length; ++i)
      bytes_[i] = static_cast<char>(0x80 + (seed + i * 37) % 0x7F);
  }
  // text, blank-padded to width (cut when longer).
  RecordBytes& Text(size_t offset, size_t width, std::string_view text) {
    for (size_t i = 0; i < width; ++i) bytes_.at(offset + i) = i < text.size() ? text[i] : ' ';
    return *this;
  }
  RecordBytes& Raw(size_t offset, std::string_view raw) {
    for (size_t i = 0; i < raw.size(); ++i) bytes_.at(offset + i) = raw[i];
    return *this;
  }
  RecordBytes& Byte(size_t offset, uint8_t value) {
    return Raw(offset, std::string(1, static_cast<char>(value)));
  }
  RecordBytes& I16(size_t offset, int32_t value) { return Raw(offset, Le(value, 2)); }
  RecordBytes& I32(size_t offset, int64_t value) { return Raw(offset, Le(value, 4)); }
  const std::string& str() const { return bytes_; }

  // value as width little-endian bytes, two's complement.
  static std::string Le(int64_t value, size_t width) {
    std::string out;
    const auto bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < width; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
    return out;
  }

 private:
  std::string bytes_;
};

// The caller John Q Public on node 3, users-file record 2, as a BBS writes
// PCBOARD.SYS for him.
inline RecordBytes SamplePcboardSys() {
  RecordBytes r(128, 11);
  r.Text(0, 2, "-1").Text(2, 2, " 0").Text(4, 2, "-1").Text(6, 2, " 0");
  r.Text(8, 1, " ").Text(9, 2, "-1").Text(11, 1, "Y").Text(12, 1, "C");
  r.Text(13, 5, "38400").Text(18, 5, "14400").I16(23, 2).Text(25, 15, "JOHN");
  r.Text(40, 12, "OPEN SESAME").I16(52, 13 * 60 + 53).I16(54, 12).Text(56, 5, "13:53");
  r.I16(61, 90).I16(63, 50).Text(65, 1, "3").Text(80, 4, ".SP").Text(84, 25, "JOHN Q PUBLIC");
  r.I16(109, 60).Byte(111, 3).Text(125, 1, "1");
  return r;
}

// One caller's 400-byte users-file record.
inline RecordBytes SampleUserRecord(uint8_t seed = 23) {
  RecordBytes r(400, seed);
  r.Text(0, 25, "JOHN Q PUBLIC").Text(25, 24, "SPRINGFIELD, IL").Text(61, 13, "217-555-3434");
  r.Text(74, 13, "217-555-1212").Text(87, 6, "940615").Text(98, 1, "N").Text(99, 1, "Z");
  r.Text(101, 6, "941219").Byte(107, 110).I16(108, 42).Byte(110, 23).I16(111, 5).I16(113, 120);
  r.Text(123, 30, "Likes slide shows").I16(183, 17).Text(185, 6, "951231");
  return r;
}

// USERS.SYS of the same caller: text fields NUL-padded, as some BBSes leave
// them; the long record (version 1500 on) with the alias "JQP".
inline RecordBytes SampleUsersSys(int16_t version) {
  const bool longRecord = version >= 1500;
  RecordBytes r(longRecord ? 285 : 258, 41);
  auto nulText = [&r](size_t offset, size_t width, std::string_view text) {
    r.Raw(offset, std::string(text) + std::string(width - text.size(), '\0'));
  };
  r.I16(0, version).Byte(39, 0);
  nulText(40, 26, "JOHN Q PUBLIC");
  nulText(66, 25, "SHELBYVILLE, IL");
  nulText(91, 13, "OPEN SESAME");
  r.Text(104, 14, "217-555-3434").Text(118, 14, "217-555-1212");
  r.I16(132, 34000).Text(134, 6, "09:15 ").Byte(140, 1).Text(141, 1, "Z");
  r.I16(145, 110).I16(147, 42).Byte(149, 23).I16(150, 5).I16(152, 120).I32(154, 123456);
  nulText(158, 31, "Likes slide shows");
  r.I16(220, 17).I16(222, 1).I16(226, -2).I32(228, 70000).I32(232, -5).Byte(236, 200);
  r.I32(250, 0x00012345).I32(254, 7);
  if (longRecord) {
    r.Text(258, 1, "1");
    nulText(259, 26, "JQP");
  }
  return r;
}

// The BBS's configuration text: 119 lines (or as many as asked), line 29
// the users file and line 30 the caller log, DOS style as BBSes write them.
inline std::string SamplePcboardDat(size_t lines = 125, std::string usersFile = "MAIN\\USERS",
                                    std::string callerLog = "MAIN\\CALLER") {
  std::string text;
  for (size_t n = 1; n <= lines; ++n) {
    std::string line = "setting " + std::to_string(n);
    if (n == 29) line = usersFile;
    if (n == 30) line = callerLog;
    if (n == 78) line = "-1";
    text += line + "\r\n";
  }
  return text;
}

// Three callers; the sample caller is record 2.
inline std::string SampleUsersFile() {
  return SampleUserRecord(5).str() + SampleUserRecord().str() + SampleUserRecord(77).str();
}

// The node's files in the test directory: node3/pcboard.sys, node3/pcboard.dat,
// node3/users.sys and main/users, all in lower case as a Linux BBS keeps them.
class PcboardNodeTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    std::filesystem::create_directory(dir() / "node3");
    std::filesystem::create_directory(dir() / "main");
    pcboardSys = SamplePcboardSys().str();
    usersFile = SampleUsersFile();
    WriteFile("node3/pcboard.sys", pcboardSys);
    WriteFile("node3/pcboard.dat", SamplePcboardDat());
    WriteFile("main/users", usersFile);
    ds.doorName = "BBS Kivo";
    unsetenv("PCBDAT");
  }
  void TearDown() override {
    unsetenv("PCBDAT");
    DoorTest::TearDown();
  }
  // The paths as a door's configuration file names them: upper case, DOS style.
  static constexpr const char* kPcboardSysPath = "NODE3\\PCBOARD.SYS";
  static constexpr const char* kUsersSysPath = "NODE3\\USERS.SYS";

  // Replaces some bytes of a sample before it is written.
  static std::string With(std::string bytes, size_t offset, std::string_view raw) {
    bytes.replace(offset, raw.size(), raw);
    return bytes;
  }

  std::string pcboardSys;  // as written at the start
  std::string usersFile;
};

// Expects actual to be original with the bytes of changes put in at their
// offsets, and nothing else different; names the first offsets that differ.
inline void ExpectBytes(const std::string& actual, const std::string& original,
                        const std::map<size_t, std::string>& changes, const char* what) {
  std::string expected = original;
  for (const auto& [offset, raw] : changes) expected.replace(offset, raw.size(), raw);
  ASSERT_EQ(actual.size(), expected.size()) << what;
  int reported = 0;
  for (size_t i = 0; i < actual.size() && reported < 8; ++i) {
    if (actual[i] == expected[i]) continue;
    ADD_FAILURE() << what << ": offset " << i << " is 0x" << std::hex
                  << (static_cast<unsigned>(actual[i]) & 0xFF) << ", expected 0x"
                  << (static_cast<unsigned>(expected[i]) & 0xFF) << std::dec;
    ++reported;
  }
}

}  // namespace door::test
