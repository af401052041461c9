// The slide-show door: title screen, numbered pages, reader log.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace door::kivo {

// The whole program: returns the exit code for the BBS.
int Main(int argc, char** argv);
// One call of the door, start-up included (runs under RunDoor; ends only
// through DoorExit or the error trap).
void SlideShow();

// Counts 1.dat, 2.dat, ... (at most 1000) and shows them; returns the page
// number at which the reader stopped (the count plus 1 after the last page).
int16_t PageSequence();
// Appends the reader's line to BBSKIVO.LOG.
void AppendReaderLog(int16_t page);
// The reader line (without CR LF) for the clock's now.
std::string ReaderLogLine(const std::string& userName, int16_t page);

// The highest n (at most kMaxPages) for which 1.dat to n.dat all exist.
inline constexpr int16_t kMaxPages = 1000;
int16_t CountPages();
// The page file's name: the number in decimal followed by ".dat".
std::string PageFileName(int16_t page);

// Discards pending input, waits for one key (180 s at most, not echoed) and
// returns it upper-cased; "-1" when the wait timed out.
std::string ReadOneKey();

// `kivo --pages [DIR]` as the whole command line: the directory to list
// ("." when DIR is left out); nullopt for every other command line.
std::optional<std::string> PageListingDirectory(int argc, char** argv);
// Lists the page sequence of the current directory as callers get it: page
// number, size in bytes, the SAUCE title, author and group, and a note for
// pages wider than 80 columns, unreadable or never shown (after a gap).
void ListPages(std::ostream& out);
// ListPages in dir (the process moves there); 1 with a message on err when
// dir cannot be entered or out cannot be written, else 0.
int ListPagesIn(const std::string& dir, std::ostream& out, std::ostream& err);

// `kivo --help` or `kivo --version` as the whole command line: the usage or
// the version line to print; nullopt for every other command line.
std::optional<std::string> HelpOrVersionText(int argc, char** argv);
// The usage `kivo --help` prints, its last line the manual page's place.
std::string UsageText();
// The help's last line: where the manual page of the door at program (an
// absolute path) is, installed beside its bin/ or in the build tree.
std::string ManualPointer(const std::string& program);

}  // namespace door::kivo
