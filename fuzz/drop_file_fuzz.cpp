// Every drop-file reader on arbitrary files: a reader answers with a record
// or a trapped failure, never a crash; and what it accepts survives a round
// trip: read, write back, read again and write again gives the same file,
// so a call that ends normally never changes what it did not touch. A format
// that is never written back (GTUSER.BBS, DOOR32.SYS) leaves its file as it was.
//
// The first byte of an input names the format by its type number (3 is
// DOOR.SYS, 9 GTUSER.BBS, ...), so a seed keeps meaning the same format as
// more formats are built; a number without a readable row is skipped.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/door_state.h"
#include "dropfile/drop_registry.h"
#include "fuzz_call.h"

namespace door::fuzz {
namespace {

// The row a type number names, when it has a reader.
const DropFormat* FormatFor(uint8_t number) {
  const DropFormat* row = DropFormatFor(static_cast<DropFileType>(number % 11));
  return row != nullptr && Readable(*row) ? row : nullptr;
}

// A file name the format's name test chooses: DORINFOx.DEF as DORINFO1.DEF.
std::string FileNameFor(const DropFormat& row) {
  std::string name(row.shown);
  for (char& ch : name)
    if (ch == 'x') ch = '1';
  return name;
}

// Reads the file into a fresh record; true when the reader accepted it.
bool ReadInto(const DropFormat& row, const std::string& name) {
  FreshCall();
  ds.dropFilePath = name;
  return Run([&] { ReadDropFileAs(row.type); }).how == Ended::Returned;
}

}  // namespace
}  // namespace door::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace door;
  using namespace door::fuzz;
  if (size == 0) return 0;
  const DropFormat* row = FormatFor(data[0]);
  if (row == nullptr) return 0;
  const std::string name = FileNameFor(*row);
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);

  FreshCall();
  WriteBytes(name, file);
  if (!ReadInto(*row, name)) return 0;
  // A reader that accepted the file set its own type.
  FUZZ_CHECK(ds.dropFileType == row->type);
  if (!row->writtenBack) {
    FUZZ_CHECK(ReadBytes(name) == file);
    return 0;
  }
  FUZZ_CHECK(Run([&] { WriteDropFileAs(row->type); }).how == Ended::Returned);
  const std::string first = ReadBytes(name);

  FUZZ_CHECK(ReadInto(*row, name));
  FUZZ_CHECK(Run([&] { WriteDropFileAs(row->type); }).how == Ended::Returned);
  const std::string second = ReadBytes(name);
  if (second != first) {
    std::fprintf(stderr, "%s: the first write-back (%zu bytes) and the second (%zu) differ\n",
                 name.c_str(), first.size(), second.size());
    std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", first.c_str(), second.c_str());
  }
  FUZZ_CHECK(second == first);
  return 0;
}
