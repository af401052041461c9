// Shared by the tests of the line drop files: a file laid down the way
// Linux boards write it (LF-only lines under a lower-case name), read
// through the upper-cased path of the configuration, and the file the
// writer leaves checked line by line.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "base/door_state.h"
#include "dropfile/drop_registry.h"
#include "getsys/line_fields.h"
#include "support/door_test.h"

namespace door::test {

// Lines joined, each ended by `end`.
inline std::string JoinLines(const std::vector<std::string>& lines,
                             const std::string& end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The written file as lines, every one required to end in CR LF.
inline std::vector<std::string> CrLfLines(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    const size_t end = content.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "last line has no CR LF";
    if (end == std::string::npos) break;
    EXPECT_EQ(content.substr(start, end - start).find('\n'), std::string::npos)
        << "a lone LF inside line " << lines.size() + 1;
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The lines with some of them replaced (1-based line numbers); a line
// beyond the end lengthens the file, the lines between empty.
inline std::vector<std::string> WithLines(std::vector<std::string> lines,
                                          const std::map<int, std::string>& changes) {
  for (const auto& [line, text] : changes) {
    const size_t index = static_cast<size_t>(line) - 1;
    if (index >= lines.size()) lines.resize(index + 1);
    lines[index] = text;
  }
  return lines;
}

// A call that changes some fields, and the lines that must differ from what
// the board wrote because of it.
struct WriteBackCase {
  const char* name;
  std::function<void()> change;
  std::map<int, std::string> changedLines;
};

inline void PrintTo(const WriteBackCase& c, std::ostream* os) { *os << c.name; }

// One line of a full file replaced: what the reader must make of it, and
// what the writer must put back on that line (every other line as read).
struct OneLineCase {
  int line;
  const char* text;
  std::function<void()> check;
  const char* writtenBack;
};

inline void PrintTo(const OneLineCase& c, std::ostream* os) {
  *os << "line " << c.line << " \"" << c.text << '"';
}

// A row without its reader or writer would crash the first call that
// reaches it, so every row of a format's table must name both.
inline void ExpectEveryLineReadAndWritten(std::span<const DropLine> table) {
  for (const DropLine& row : table) {
    EXPECT_NE(row.codec.read, nullptr) << "line " << row.line;
    EXPECT_NE(row.codec.write, nullptr) << "line " << row.line;
  }
}

// The names in a directory, sorted: a write-back leaves no file beside it.
inline std::vector<std::string> FileNamesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One line format under test: the name on disk, the path the door is given,
// its type (read and written through its registry row), and a full file as
// the board writes it.
struct LineFormat {
  const char* diskName;  // as the board wrote it, e.g. "dorinfo1.def"
  const char* path;      // as the door holds it, upper-cased
  DropFileType type;
  const std::vector<std::string>* fullFile;
  // What start-up reads before the format (USERINFO.DAT's DOOR.SYS beside
  // it); nullptr: nothing.
  void (*readFirst)() = nullptr;
};

class LineFileTest : public DoorTest {
 protected:
  explicit LineFileTest(const LineFormat& format) : format_(format) {}

  // Lays the lines down as the board does and runs the reader on them.
  void ReadLines(const std::vector<std::string>& lines, const std::string& end = "\n") {
    WriteFile(format_.diskName, JoinLines(lines, end));
    ds.dropFilePath = format_.path;
    if (format_.readFirst != nullptr) format_.readFirst();
    ReadDropFileAs(format_.type);
  }
  // Reads the full file with some lines replaced.
  void ReadWith(const std::map<int, std::string>& changes) {
    ReadLines(WithLines(*format_.fullFile, changes));
  }
  // An optional last line (line lastLine) that holds only a Ctrl-Z, with
  // more of the board's file after it, is data when read; written as the
  // last line it would read back as the end of the file. The write-back
  // leaves it out, so the file it writes reads back to the same call.
  void ExpectCtrlZLastLineLeftOut(size_t lastLine) {
    std::vector<std::string> lines(format_.fullFile->begin(),
                                   format_.fullFile->begin() + static_cast<std::ptrdiff_t>(lastLine - 1));
    const std::vector<std::string> before = lines;
    lines.push_back("\x1a");
    lines.push_back("more the board wrote");
    ReadLines(lines);
    ds.timeLeft = ds.timeLeftAtStart;
    EXPECT_EQ(WriteBack(), before);
  }
  // Runs the writer and returns the lines it left in the board's file.
  std::vector<std::string> WriteBack() {
    WriteDropFileAs(format_.type);
    return CrLfLines(ReadFile(format_.diskName));
  }
  // Reads the full file, makes the call's changes (the time left as at the
  // start unless they change it) and checks that only the case's lines
  // come back different.
  void CheckWriteBack(const WriteBackCase& c) {
    ReadLines(*format_.fullFile);
    ds.timeLeft = ds.timeLeftAtStart;
    c.change();
    EXPECT_EQ(WriteBack(), WithLines(*format_.fullFile, c.changedLines));
  }
  // Reads the full file with the case's line, checks the record, and checks
  // that only that line comes back (as the case says) when nothing changed.
  void CheckOneLine(const OneLineCase& c) {
    ReadWith({{c.line, c.text}});
    c.check();
    ds.timeLeft = ds.timeLeftAtStart;
    EXPECT_EQ(WriteBack(), WithLines(*format_.fullFile, {{c.line, c.writtenBack}}));
  }

 private:
  const LineFormat& format_;
};

}  // namespace door::test
