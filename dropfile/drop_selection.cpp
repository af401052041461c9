/*
 * Picks a drop-file format by testing the end of a path against the rows in order; matching is
 * exact, so the path must already be in upper case.
 */
#include <string_view>

#include "dropfile/drop_registry.h"

namespace door {

namespace {

bool Holds(const DropFormat& row, std::string_view path) {
  switch (row.test) {
    case NameTest::Never:
      return false;
    case NameTest::EndsWith:
      return path.ends_with(row.name);
    case NameTest::EndContains: {
      // For C:\BBS\DORINFO1.DEF, 19 characters with a window of 13, the search starts at offset 6.
      const size_t from = path.size() > row.window ? path.size() - row.window : 0;
      return path.substr(from).find(row.name) != std::string_view::npos;
    }
  }
  return false;
}

}  // namespace

const DropFormat* DropFormatForPath(std::string_view upperPath) {
  for (const DropFormat& row : DropFormats())
    if (Holds(row, upperPath)) return &row;
  return nullptr;
}

DropFileType DropFileTypeForPath(std::string_view upperPath) {
  const DropFormat* row = DropFormatForPath(upperPath);
  return row ? row->type : DropFileType::None;
}

}  // namespace door
