// The local console's ANSI interpreter.
//
// States and byte classes follow the DEC parser model described at
// https://vt100.net/emu/dec_ansi_parser, cut down to what a DOS ANSI console
// driver understands:
//
//   state          byte                     action
//   Ground         ESC                      -> Escape
//                  BEL BS TAB LF CR         execute
//                  anything else            print (CP437 glyph, controls too)
//   Escape         [                        -> Csi (parameters cleared)
//                  0x20-0x2F                -> EscapeIntermediate
//                  anything else            swallowed -> Ground
//   EscapeInterm.  0x20-0x2F                collect, stay
//                  0x30-0x7E                swallowed -> Ground
//   Csi            0-9 ;                    collect parameter
//                  < = > ? (first byte)     collect private marker
//                  0x20-0x2F                collect intermediate
//                  0x40-0x7E                dispatch -> Ground (or Music)
//                  : or misplaced 0x30-0x3F -> Discard
//   Discard        0x40-0x7E                -> Ground, nothing done
//   Music          0x0E                     -> Ground (end of the tune)
//                  ESC                      -> Escape (a broken tune)
//   anywhere in a sequence (Escape, EscapeInterm., Csi, Discard), before the
//   state's own rows:
//                  ESC                      -> Escape (a new sequence)
//                  CAN SUB                  -> Ground (the sequence abandoned)
//                  other C0 control         execute, stay
//
// The cursor rules are those of the DOS driver: no pending wrap (the
// character in column 80 is written and the cursor goes straight to column 1
// of the next row), moves clamped to the screen rather than the window.
#include "console/ansi_interpreter.h"
#include "console/control_codes.h"

#include <algorithm>
#include <array>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace door {

namespace {

constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;
constexpr uint8_t kMusicEnd = 0x0E;

// ANSI colour order (black red green yellow blue magenta cyan white) to the
// PC's (black blue green cyan red magenta brown white).
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool IsFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool IsIntermediate(uint8_t b) { return b >= 0x20 && b <= 0x2F; }
bool IsC0(uint8_t b) { return b < 0x20; }

// Bytes the ground state prints: all but ESC and the five it executes.
constexpr std::array<bool, 256> kPrints = [] {
  std::array<bool, 256> prints{};
  prints.fill(true);
  constexpr uint8_t kExecuted[] = {0x07, 0x08, 0x09, 0x0A, 0x0D};
  prints[kEscByte] = false;
  for (uint8_t b : kExecuted) prints[b] = false;
  return prints;
}();

// How many bytes from p on the ground state prints. Sixteen bytes at a time
// are looked at for a byte below 0x20 (ESC and the executed controls are
// among those); one that the console prints as a glyph is stepped over.
size_t PrintableRun(const char* p, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i highestControl = _mm_set1_epi8(0x1F);
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i isControl = _mm_cmpeq_epi8(_mm_max_epu8(v, highestControl), highestControl);
    const unsigned controls = static_cast<unsigned>(_mm_movemask_epi8(isControl));
    if (controls == 0) {
      i += 16;
      continue;
    }
    i += static_cast<size_t>(__builtin_ctz(controls));
    if (!kPrints[static_cast<uint8_t>(p[i])]) return i;
    ++i;
  }
#endif
  while (i < n && kPrints[static_cast<uint8_t>(p[i])]) ++i;
  return i;
}

}  // namespace

// Art is mostly runs of characters between short colour sequences: in the
// ground state a whole run is found first and written a row piece at a time,
// and a sequence's start, its parameters and its final byte are taken
// without the state dispatch, exactly as the states would take them.
void AnsiInterpreter::Feed(std::string_view bytes) {
  const char* data = bytes.data();
  const size_t size = bytes.size();
  size_t i = 0;
  while (i < size) {
    if (state_ == State::Ground) {
      const size_t run = PrintableRun(data + i, size - i);
      if (run > 0) {
        PrintRun(bytes.substr(i, run));
        i += run;
        continue;
      }
      // ESC [ at once, as Ground and then Escape would take it; CR and LF
      // as Ground executes them.
      if (data[i] == '\x1b' && i + 1 < size && data[i + 1] == '[') {
        if (const size_t end = WholeColourSequence(data, size, i + 2); end != 0) {
          i = end;
          continue;
        }
        EnterCsi();
        i += 2;
        continue;
      }
      if (data[i] == '\r') {
        screen_.MoveTo(screen_.row(), 1);
        ++i;
        continue;
      }
      if (data[i] == '\n') {
        LineFeed();
        ++i;
        continue;
      }
    } else if (state_ == State::Csi) {
      const size_t start = i;
      i = CollectParameters(data, size, i);
      // A final byte ends the sequence as Csi() would: it is no C0
      // control, parameter, marker or intermediate.
      if (i < size && IsFinal(static_cast<uint8_t>(data[i]))) {
        state_ = State::Ground;
        if (!paramOverflow_) Dispatch(data[i]);
        ++i;
        continue;
      }
      if (i > start) continue;
    }
    Feed(data[i++]);
  }
}

void AnsiInterpreter::Feed(char c) {
  const auto byte = static_cast<uint8_t>(c);
  if (Anywhere(byte)) return;
  switch (state_) {
    case State::Ground: Ground(byte); break;
    case State::Escape: Escape(byte); break;
    case State::EscapeIntermediate: EscapeIntermediate(byte); break;
    case State::Csi: Csi(byte); break;
    case State::Music: Music(byte); break;
    case State::Discard: Discard(byte); break;
  }
}

void AnsiInterpreter::Reset() {
  state_ = State::Ground;
  paramCount_ = 0;
  paramOverflow_ = false;
  intermediate_ = private_ = 0;
  savedRow_ = savedCol_ = 1;
  baseAttr_ = 0x07;
  reverse_ = conceal_ = false;
  musicBytes_ = 0;
  bells_ = 0;
}

bool AnsiInterpreter::Anywhere(uint8_t byte) {
  const bool inSequence = state_ == State::Escape || state_ == State::EscapeIntermediate ||
                          state_ == State::Csi || state_ == State::Discard;
  if (!inSequence || !IsC0(byte)) return false;
  if (byte == kEscByte) {
    state_ = State::Escape;
  } else if (byte == kCan || byte == kSub) {
    state_ = State::Ground;
  } else {
    Execute(byte);
  }
  return true;
}

void AnsiInterpreter::Ground(uint8_t byte) {
  if (byte == kEscByte) {
    state_ = State::Escape;
    return;
  }
  switch (byte) {
    case 0x07: case 0x08: case 0x09: case 0x0A: case 0x0D: Execute(byte); return;
    default: Print(byte); return;
  }
}

void AnsiInterpreter::Escape(uint8_t byte) {
  if (byte == '[') {
    EnterCsi();
  } else if (IsIntermediate(byte)) {
    state_ = State::EscapeIntermediate;
  } else {
    state_ = State::Ground;  // the driver knows no ESC x sequence: swallow it
  }
}

void AnsiInterpreter::EscapeIntermediate(uint8_t byte) {
  if (!IsIntermediate(byte)) state_ = State::Ground;
}

void AnsiInterpreter::EnterCsi() {
  state_ = State::Csi;
  params_[0] = -1;
  paramCount_ = 1;
  paramOverflow_ = false;
  intermediate_ = private_ = 0;
}

bool AnsiInterpreter::CollectParameter(uint8_t byte) {
  if (intermediate_ != 0) return false;
  if (byte >= '0' && byte <= '9') {
    int& p = params_[paramCount_ - 1];
    p = std::min((p < 0 ? 0 : p) * 10 + (byte - '0'), kMaxParamValue);
    return true;
  }
  if (byte != ';') return false;
  if (paramCount_ == kMaxParams) {
    paramOverflow_ = true;  // too many parameters: the sequence is dropped
  } else {
    params_[paramCount_++] = -1;
  }
  return true;
}

// The parameter being collected is kept in a local: stores to the members
// would otherwise make every byte of the input be read again.
size_t AnsiInterpreter::CollectParameters(const char* data, size_t size, size_t i) {
  if (intermediate_ != 0) return i;
  int count = paramCount_;
  int value = params_[count - 1];
  bool overflow = paramOverflow_;
  for (; i < size; ++i) {
    const auto byte = static_cast<uint8_t>(data[i]);
    const unsigned digit = static_cast<unsigned>(byte) - '0';
    if (digit <= 9) {
      value = std::min((value < 0 ? 0 : value) * 10 + static_cast<int>(digit), kMaxParamValue);
    } else if (byte == ';') {
      if (count == kMaxParams) {
        overflow = true;
      } else {
        params_[count - 1] = value;
        ++count;
        value = -1;
      }
    } else {
      break;
    }
  }
  params_[count - 1] = value;
  paramCount_ = count;
  paramOverflow_ = overflow;
  return i;
}

void AnsiInterpreter::Csi(uint8_t byte) {
  const bool started = paramCount_ > 1 || params_[0] >= 0 || private_ != 0;
  if (CollectParameter(byte)) {
    return;
  } else if (byte >= '<' && byte <= '?' && !started && intermediate_ == 0) {
    private_ = static_cast<char>(byte);
  } else if (byte >= 0x30 && byte <= 0x3F) {
    state_ = State::Discard;
  } else if (IsIntermediate(byte)) {
    intermediate_ = static_cast<char>(byte);
  } else if (IsFinal(byte)) {
    state_ = State::Ground;
    if (!paramOverflow_) Dispatch(static_cast<char>(byte));
  }
  // DEL and bytes from 0x80 up are ignored inside a sequence.
}

void AnsiInterpreter::Discard(uint8_t byte) {
  if (IsFinal(byte)) state_ = State::Ground;
}

void AnsiInterpreter::Music(uint8_t byte) {
  if (byte == kMusicEnd) {
    state_ = State::Ground;
  } else if (byte == kEscByte) {
    state_ = State::Escape;
  } else if (++musicBytes_ >= kMaxMusicBytes) {
    state_ = State::Ground;
  }
}

void AnsiInterpreter::Execute(uint8_t byte) {
  switch (byte) {
    case 0x07:  // BEL - no sound on the model, only counted
      ++bells_;
      break;
    case 0x08:  // BS - left, no erase, stops at column 1
      screen_.MoveTo(screen_.row(), screen_.col() - 1);
      break;
    case 0x09:  // HT - next tab stop (every 8 columns)
      screen_.MoveTo(screen_.row(), ((screen_.col() - 1) / 8 + 1) * 8 + 1);
      break;
    case 0x0A:  // LF
      LineFeed();
      break;
    case 0x0D:  // CR
      screen_.MoveTo(screen_.row(), 1);
      break;
    default:
      break;
  }
}

// Inlined into Feed: most runs in art are a few characters long.
[[gnu::always_inline]] inline void AnsiInterpreter::PrintRun(std::string_view run) {
  while (!run.empty()) {
    const int row = screen_.row();
    const int col = screen_.col();
    const size_t room = static_cast<size_t>(ScreenModel::kCols - col + 1);
    const size_t n = std::min(room, run.size());
    screen_.PutRun(row, col, run.substr(0, n), screen_.attr());
    run.remove_prefix(n);
    if (n < room) {
      screen_.MoveTo(row, col + static_cast<int>(n));
    } else {
      screen_.MoveTo(row, 1);
      LineFeed();
    }
  }
}

void AnsiInterpreter::Print(uint8_t byte) {
  screen_.Put(screen_.row(), screen_.col(), Cell{byte, screen_.attr()});
  if (screen_.col() < ScreenModel::kCols) {
    screen_.MoveTo(screen_.row(), screen_.col() + 1);
  } else {
    screen_.MoveTo(screen_.row(), 1);
    LineFeed();
  }
}

// A line feed on the window's bottom row scrolls the window. Above the
// window the cursor simply moves down. Below it (a routine placed the cursor
// on the status-line rows) the cursor moves down to row 25 and stays there:
// rows outside the window never scroll, so the status line cannot be pushed
// into the door's output.
void AnsiInterpreter::LineFeed() {
  const int row = screen_.row();
  if (row == screen_.windowBottom()) {
    screen_.ScrollUp();
  } else if (row < ScreenModel::kRows) {
    screen_.MoveTo(row + 1, screen_.col());
  }
}

int AnsiInterpreter::Param(int i) const {
  if (i >= paramCount_ || params_[i] < 0) return 0;
  return params_[i];
}

int AnsiInterpreter::Count(int i) const { return std::max(Param(i), 1); }

void AnsiInterpreter::Dispatch(char final) {
  // The driver has no private or intermediate forms worth acting on
  // (its ESC[=7h wrap switch is always on here).
  if (private_ != 0 || intermediate_ != 0) return;
  // The colour, most sequences in art, leaves the cursor alone.
  if (final == 'm') {
    SelectGraphicRendition();
    return;
  }
  row_ = screen_.row();
  col_ = screen_.col();
  switch (final) {
    case 'H':
    case 'f': CursorPosition(); break;
    case 'A': CursorUp(); break;
    case 'B': CursorDown(); break;
    case 'C': CursorForward(); break;
    case 'D': CursorBack(); break;
    case 's': savedRow_ = row_; savedCol_ = col_; break;  // SCP - save cursor
    case 'u': row_ = savedRow_; col_ = savedCol_; break;  // RCP - restore cursor
    case 'J': EraseDisplay(); break;
    case 'K': EraseLine(); break;
    case 'M':
      // ANSI music: ESC[M then the tune up to a character 14. With a count
      // it would be a VT delete-line, which the driver does not have.
      if (paramCount_ == 1 && params_[0] < 0) {
        state_ = State::Music;
        musicBytes_ = 0;
      }
      break;
    default: break;  // unknown final: the whole sequence is swallowed
  }
  screen_.MoveTo(row_, col_);  // clamps to the screen
}

// CUP/HVP - cursor position
void AnsiInterpreter::CursorPosition() {
  row_ = Count(0);
  col_ = Count(1);
}

// CUU - cursor up
void AnsiInterpreter::CursorUp() { row_ -= Count(0); }

// CUD - cursor down
void AnsiInterpreter::CursorDown() { row_ += Count(0); }

// CUF - cursor forward
void AnsiInterpreter::CursorForward() { col_ += Count(0); }

// CUB - cursor back
void AnsiInterpreter::CursorBack() { col_ -= Count(0); }

// ED - erase in display
void AnsiInterpreter::EraseDisplay() {
  constexpr int kRows = ScreenModel::kRows, kCols = ScreenModel::kCols;
  switch (Param(0)) {
    case 0:
      screen_.ClearSpan(row_, col_, kCols);
      for (int r = row_ + 1; r <= kRows; ++r) screen_.ClearSpan(r, 1, kCols);
      break;
    case 1:
      for (int r = 1; r < row_; ++r) screen_.ClearSpan(r, 1, kCols);
      screen_.ClearSpan(row_, 1, col_);
      break;
    case 2:
      for (int r = 1; r <= kRows; ++r) screen_.ClearSpan(r, 1, kCols);
      row_ = col_ = 1;
      break;
    default: break;
  }
}

// EL - erase in line
void AnsiInterpreter::EraseLine() {
  switch (Param(0)) {
    case 0: screen_.ClearSpan(row_, col_, ScreenModel::kCols); break;
    case 1: screen_.ClearSpan(row_, 1, col_); break;
    case 2: screen_.ClearSpan(row_, 1, ScreenModel::kCols); break;
    default: break;
  }
}

// A colour sequence (ESC [ digits and ; up to m) that stands whole in the
// bytes from data[from] on (after its ESC [) is applied here as it is
// read: the same rendition as its parameters collected and dispatched
// would give, the sequence dropped whole when it has too many. Returns the
// index after its m, or 0 when the bytes are anything else or end first
// (then nothing has changed and the states take the sequence).
size_t AnsiInterpreter::WholeColourSequence(const char* data, size_t size, size_t from) {
  Rendition r(baseAttr_, reverse_, conceal_);
  int value = -1;
  int separators = 0;
  for (size_t j = from; j < size; ++j) {
    const auto byte = static_cast<uint8_t>(data[j]);
    const unsigned digit = static_cast<unsigned>(byte) - '0';
    if (digit <= 9) {
      value = std::min((value < 0 ? 0 : value) * 10 + static_cast<int>(digit), kMaxParamValue);
      continue;
    }
    if (byte != ';' && byte != 'm') return 0;
    r.Apply(value < 0 ? 0 : value);
    value = -1;
    if (byte == ';') {
      ++separators;
      continue;
    }
    if (separators < kMaxParams) {
      r.Store(*this);
      screen_.SetAttr(ComposeAttr());
    }
    return j + 1;
  }
  return 0;
}

// One SGR parameter: a table of the bits each keeps and sets (the
// attribute byte, then reverse and conceal), so a sequence's parameters cost
// no branches.
namespace {

constexpr uint16_t kReverse = 0x100;
constexpr uint16_t kConceal = 0x200;
constexpr int kRenditionParameters = 50;

struct RenditionChange {
  uint16_t keep = 0xFFFF;
  uint16_t set = 0;
};

constexpr std::array<RenditionChange, kRenditionParameters> kRenditionChanges = [] {
  std::array<RenditionChange, kRenditionParameters> t{};
  t[0] = {0, 0x07};
  t[1] = {0xFFFF, 0x08};
  t[5] = {0xFFFF, 0x80};
  t[7] = {0xFFFF, kReverse};
  t[8] = {0xFFFF, kConceal};
  t[22] = {static_cast<uint16_t>(~0x08), 0};
  t[25] = {static_cast<uint16_t>(~0x80), 0};
  t[27] = {static_cast<uint16_t>(~kReverse), 0};
  for (int c = 0; c < 8; ++c) {
    t[30 + c] = {static_cast<uint16_t>(~0x07), kAnsiToPc[c]};
    t[40 + c] = {static_cast<uint16_t>(~0x70), static_cast<uint16_t>(kAnsiToPc[c] << 4)};
  }
  t[39] = {static_cast<uint16_t>(~0x07), 0x07};
  t[49] = {static_cast<uint16_t>(~0x70), 0};
  return t;
}();

}  // namespace

AnsiInterpreter::Rendition::Rendition(uint8_t base, bool reverse, bool conceal)
    : bits(static_cast<uint16_t>(base | (reverse ? kReverse : 0) | (conceal ? kConceal : 0))) {}

void AnsiInterpreter::Rendition::Apply(int p) {
  if (p >= kRenditionParameters) return;
  const RenditionChange& change = kRenditionChanges[static_cast<size_t>(p)];
  bits = static_cast<uint16_t>((bits & change.keep) | change.set);
}

void AnsiInterpreter::Rendition::Store(AnsiInterpreter& into) const {
  into.baseAttr_ = static_cast<uint8_t>(bits);
  into.reverse_ = (bits & kReverse) != 0;
  into.conceal_ = (bits & kConceal) != 0;
}

// SGR - select graphic rendition
void AnsiInterpreter::SelectGraphicRendition() {
  // The rendition follows the sequences alone, as the caller's terminal
  // does: a colour set directly on the console (the door's own local texts)
  // colours the text after it, but is no starting point for the next
  // sequence, or a mirrored ESC[5;31m after a direct bright colour would
  // come out bright here and dark on the caller's screen.
  Rendition r(baseAttr_, reverse_, conceal_);
  for (int i = 0; i < paramCount_; ++i) r.Apply(params_[i] < 0 ? 0 : params_[i]);
  r.Store(*this);
  screen_.SetAttr(ComposeAttr());
}

// The attribute byte shown: reverse swaps the foreground and background
// colours (intensity and blink stay), conceal makes the text the colour of
// its background.
uint8_t AnsiInterpreter::ComposeAttr() const {
  int fg = baseAttr_ & 0x07;
  int bg = (baseAttr_ >> 4) & 0x07;
  const int bright = baseAttr_ & 0x08;
  const int blink = baseAttr_ & 0x80;
  if (reverse_) std::swap(fg, bg);
  if (conceal_) return static_cast<uint8_t>(blink | (bg << 4) | bg);
  return static_cast<uint8_t>(blink | (bg << 4) | bright | fg);
}

}  // namespace door
