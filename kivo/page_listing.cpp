// `kivo --pages [DIR]`: the page sequence as callers will get it, with what
// the pages' SAUCE records say about them, for the sysop before any call.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/cp437_utf8.h"
#include "jmblin/file_display.h"
#include "kivo/slideshow.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/sauce_record.h"
#include "support/shared_file.h"

namespace door::kivo {

namespace {

constexpr uint16_t kScreenColumns = 80;
constexpr size_t kTitleColumns = 35;  // the record's own field widths
constexpr size_t kNameColumns = 20;

// A CP437 text as UTF-8, padded with blanks to width columns; every byte is
// one glyph, so no control byte of a record reaches the sysop's terminal.
std::string Column(const std::string& cp437, size_t width) {
  std::string out;
  for (const char c : cp437) {
    AppendUtf8(Cp437ToUnicode(static_cast<uint8_t>(c)), out);
  }
  if (cp437.size() < width) out.append(width - cp437.size(), ' ');
  return out;
}

struct PageFacts {
  bool readable = false;
  int64_t size = 0;
  std::optional<SauceRecord> record;
};

PageFacts ReadPageFacts(const std::string& name) {
  PageFacts facts;
  SharedFile file(name);
  if (!file.ok()) return facts;
  facts.size = file.size();
  try {
    facts.record =
        FindSauce(file.size(), [&file](int64_t offset, size_t count) {
          return file.ReadAt(offset, count);
        }).record;
  } catch (const DoorFailure&) {
    return facts;
  }
  facts.readable = true;
  return facts;
}

// One row: number, size, title, author, group, then what the sysop should
// know about the page.
std::string PageRow(int16_t page, const PageFacts& facts, const std::string& missingPage) {
  char head[32];
  std::snprintf(head, sizeof head, "%4d  %8lld  ", static_cast<int>(page),
                static_cast<long long>(facts.size));
  const SauceRecord none;
  const SauceRecord& record = facts.record ? *facts.record : none;
  std::string row = head;
  row += Column(record.title, kTitleColumns) + "  ";
  row += Column(record.author, kNameColumns) + "  ";
  row += Column(record.group, kNameColumns);

  std::string notes;
  auto note = [&notes](const std::string& text) { notes += (notes.empty() ? "" : "; ") + text; };
  if (!facts.readable) note("cannot be read");
  if (record.Columns() > kScreenColumns)
    note("wider than 80 columns (" + std::to_string(record.Columns()) + ")");
  if (!missingPage.empty()) note("not shown: " + missingPage + " is missing");
  if (!notes.empty()) row += "  " + notes;
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

}  // namespace

std::optional<std::string> PageListingDirectory(int argc, char** argv) {
  if (argc < 2 || argc > 3 || std::strcmp(argv[1], "--pages") != 0) return std::nullopt;
  return argc == 3 ? std::string(argv[2]) : std::string(".");
}

void ListPages(std::ostream& out) {
  const int16_t count = CountPages();
  if (count == 0) {
    out << "No pages: " << PageFileName(1) << " is missing.\n";
    return;
  }
  out << count << (count == 1 ? " page" : " pages") << " shown to callers.\n\n";
  out << "page     bytes  " << Column("title", kTitleColumns) << "  "
      << Column("author", kNameColumns) << "  " << Column("group", kNameColumns) << "  notes\n";
  for (int16_t page = 1; page <= count; ++page)
    out << PageRow(page, ReadPageFacts(PageFileName(page)), "") << '\n';
  // Pages after a gap in the numbering are never counted, so never shown.
  const std::string gap = PageFileName(static_cast<int16_t>(count + 1));
  for (int16_t page = static_cast<int16_t>(count + 2); page <= kMaxPages; ++page) {
    const std::string name = PageFileName(page);
    if (FileExists(name)) out << PageRow(page, ReadPageFacts(name), gap) << '\n';
  }
}

int ListPagesIn(const std::string& dir, std::ostream& out, std::ostream& err) {
  if (::chdir(dir.c_str()) != 0) {
    err << "kivo: cannot list the pages in " << dir << ": " << std::strerror(errno) << '\n';
    return 1;
  }
  ListPages(out);
  out.flush();
  return out ? 0 : 1;
}

}  // namespace door::kivo
