// The door's output fans out to two screens: the caller's terminal, over the
// link, unless the call is local; and its mirror on the sysop's console, while
// the sysop's screen display is on. These routines hold the rules of when
// each copy is made, so no output routine tests localMode or screenDisplay
// itself. Everything the door shows passes here. A sysop watching the node
// from another terminal (the node console) sees the mirror's copy: the
// watcher draws the console's screen model that this copy is written into,
// never the bytes that go to the caller.
#pragma once

#include <string_view>

namespace door {

// True when the caller gets a copy: the call is not a local one.
bool CallerGetsCopy();
// True when the mirror gets a copy: the sysop's screen display is on.
bool MirrorGetsCopy();

// Sends bytes to the caller, when the caller gets a copy.
void ToCaller(std::string_view bytes);
// Writes bytes to the mirror (the console interprets them as the console
// device did), when the mirror gets a copy.
void ToMirror(std::string_view bytes);
// The same, from (row, col) of the mirror.
void ToMirrorAt(int row, int col, std::string_view bytes);
// The same bytes to the mirror, then to the caller.
void ToBoth(std::string_view bytes);

// The mirror's drawing beyond plain bytes (a cell taken back, the text
// window, the cursor): draw runs only when the mirror gets a copy.
template <class Draw>
void OnMirror(Draw&& draw) {
  if (MirrorGetsCopy()) draw();
}

}  // namespace door
