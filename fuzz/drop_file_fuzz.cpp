// Every drop-file reader on arbitrary files: a reader answers with a record
// or a trapped failure, never a crash; and what it accepts survives a round
// trip: read, write back, read again and write again gives the same file,
// so a call that ends normally never changes what it did not touch.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/door_state.h"
#include "dropfile/drop_registry.h"
#include "fuzz_call.h"

namespace door::fuzz {
namespace {

// The formats with both a reader and a writer, in the registry's order.
std::vector<const DropFormat*> RoundTripFormats() {
  std::vector<const DropFormat*> rows;
  for (const DropFormat& row : DropFormats())
    if (row.read != nullptr && row.write != nullptr) rows.push_back(&row);
  return rows;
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
  return Run(row.read).how == Ended::Returned;
}

}  // namespace
}  // namespace door::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace door;
  using namespace door::fuzz;
  static const std::vector<const DropFormat*> formats = RoundTripFormats();
  if (size == 0 || formats.empty()) return 0;
  const DropFormat& row = *formats[data[0] % formats.size()];
  const std::string name = FileNameFor(row);
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);

  FreshCall();
  WriteBytes(name, file);
  if (!ReadInto(row, name)) return 0;
  // A format this build does not read yet ends the call at its reader.
  FUZZ_CHECK(ds.dropFileType == row.type);
  FUZZ_CHECK(Run(row.write).how == Ended::Returned);
  const std::string first = ReadBytes(name);

  FUZZ_CHECK(ReadInto(row, name));
  FUZZ_CHECK(Run(row.write).how == Ended::Returned);
  FUZZ_CHECK(ReadBytes(name) == first);
  return 0;
}
