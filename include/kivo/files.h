// Files: showing them to the caller, the top-ten bulletin, and the files a
// door shares between the nodes of its board.
//
// Names may be given the DOS way ("C:\BBS\WALL.DAT", any case): "\" is a
// separator, a drive is dropped, and a name that does not exist in the case
// given is found in any case. Relative names are taken from the door's
// current directory, where the board starts it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace door {

// True when the name exists (any kind of file, an empty one too); false when
// it does not, or the name is empty.
bool FileExists(std::string_view name);

// What follows a shown file.
enum class AfterFile : int16_t { kReturn = 0, kPressEnter = 1, kWaitForKey = 2 };

struct RawFileOptions {
  AfterFile after = AfterFile::kReturn;
  // Q, X or a blank from the caller, or any local key, stops the file
  // between blocks.
  bool interruptible = false;
};
// Sends a prepared screen (ANSI art, a .ans or .dat file) byte for byte to
// the caller and the local screen; a SAUCE record at its end is not sent. A
// file that cannot be opened gives "File not found!".
void ShowRawFile(std::string_view name, const RawFileOptions& options = {});

// How a text file is laid out.
enum class TextLayout : int16_t {
  kAsItIs = 0,      // the cursor homed, lines sent as they are
  kClearFirst = 1,  // the screen cleared first
  kPlaced = 2,      // each line placed and coloured as ColorPrint text
};
struct TextFileOptions {
  bool pressEnterAtEnd = false;
  TextLayout layout = TextLayout::kClearFirst;
};
// Shows a text file a page at a time, with MorePrompt after every 21 lines
// (E there stops it). A file that moves the cursor itself is sent whole.
void ShowFile(std::string_view name, const TextFileOptions& options = {});

// Whether TopTenList asks first.
enum class TopTenAsk : int16_t { kAskFirst, kShowAtOnce };
// The door's top-ten bulletin: the file <ds.doorShortName>.BUL in the
// current directory names, on its first line, the list to show (ten lines
// in ten colours, then PressEnter). kAskFirst asks "Would you like to see
// the Top Ten List? [Y/n]" first (N declines). Without the pointer file the
// screen is only cleared; a list that has gone is apologised for.
void TopTenList(TopTenAsk ask);

// Files shared between nodes. Every node of a board runs its own copy of
// the door in the same directory, so a file that callers change (a wall, a
// score list) must be changed by one node at a time and never be seen half
// written. These two do that; plain writes of a shared file do not.

// The whole of a shared file as it stands ("" when it does not exist yet).
// The file is never seen half changed: UpdateSharedFile replaces it whole.
std::string ReadSharedFile(std::string_view name);
// Appends bytes (normally one line with its CR LF) in one write under an
// exclusive lock; the file is created when missing, and header (when not
// empty) is written first, inside the same lock, when the file is new or
// empty, so two nodes never both write it.
void AppendSharedFile(std::string_view name, std::string_view bytes,
                      std::string_view header = {});
// Changes a shared file: under an exclusive lock held by this node alone,
// reads the file ("" when it does not exist yet), passes its bytes to edit
// and replaces the file whole with what edit returns (written beside it,
// then renamed over it). Two nodes changing it at once both land, one after
// the other; a node killed half way leaves the old file or the new, never a
// torn one. edit should be quick: every other node waits for it. It must
// not change the same file itself: the lock would wait for itself.
void UpdateSharedFile(std::string_view name,
                      const std::function<std::string(std::string_view)>& edit);

// A text from outside (a caller's name, a typed line) made fit for one line
// of a file or a log: every control character (ESC, CR, LF, ...) becomes a
// blank.
std::string LogSafe(std::string_view text);
// The text with a-z upper-cased (the PC's high characters are left alone).
std::string UpperCased(std::string_view text);

}  // namespace door
