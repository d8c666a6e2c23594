#include "host/terminal/FrameWriter.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "codepage/Cp437.h"

namespace zpa::terminal {

namespace {

// Text-mode colour numbers (blue = 1, red = 4) to the terminal's (red = 1, blue = 4).
constexpr std::array<int, 8> TERMINAL_COLOUR = {0, 4, 2, 6, 1, 5, 3, 7};

std::string repeated(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

// A box-drawing character, single or double, as the VT100 line of its shape.
char lineShape(char32_t cp) {
  switch (cp) {
    case 0x2500:
    case 0x2550:
      return 'q';
    case 0x2502:
    case 0x2551:
      return 'x';
    case 0x250C:
    case 0x2552:
    case 0x2553:
    case 0x2554:
      return 'l';
    case 0x2510:
    case 0x2555:
    case 0x2556:
    case 0x2557:
      return 'k';
    case 0x2514:
    case 0x2558:
    case 0x2559:
    case 0x255A:
      return 'm';
    case 0x2518:
    case 0x255B:
    case 0x255C:
    case 0x255D:
      return 'j';
    case 0x251C:
    case 0x255E:
    case 0x255F:
    case 0x2560:
      return 't';
    case 0x2524:
    case 0x2561:
    case 0x2562:
    case 0x2563:
      return 'u';
    case 0x252C:
    case 0x2564:
    case 0x2565:
    case 0x2566:
      return 'w';
    case 0x2534:
    case 0x2567:
    case 0x2568:
    case 0x2569:
      return 'v';
    case 0x253C:
    case 0x256A:
    case 0x256B:
    case 0x256C:
      return 'n';
    default:
      return 0;
  }
}

// The VT100 line-drawing character for a glyph that is not a line.
char otherShape(char32_t cp) {
  switch (cp) {
    case 0x2591:
    case 0x2592:
    case 0x2593:
      return 'a';  // checkerboard
    case 0x2219:
    case 0x00B7:
      return '~';  // bullet
    case 0x00B0:
      return 'f';
    case 0x00B1:
      return 'g';
    case 0x2264:
      return 'y';
    case 0x2265:
      return 'z';
    case 0x03C0:
      return '{';
    case 0x00A3:
      return '}';
    default:
      return 0;
  }
}

// What a VT100 shows for its line-drawing characters.
char32_t vt100Shows(char c) {
  switch (c) {
    case 'q':
      return 0x2500;
    case 'x':
      return 0x2502;
    case 'l':
      return 0x250C;
    case 'k':
      return 0x2510;
    case 'm':
      return 0x2514;
    case 'j':
      return 0x2518;
    case 't':
      return 0x251C;
    case 'u':
      return 0x2524;
    case 'w':
      return 0x252C;
    case 'v':
      return 0x2534;
    case 'n':
      return 0x253C;
    case 'a':
      return 0x2592;
    case '~':
      return 0x00B7;
    case 'f':
      return 0x00B0;
    case 'g':
      return 0x00B1;
    case 'y':
      return 0x2264;
    case 'z':
      return 0x2265;
    case '{':
      return 0x03C0;
    case '}':
      return 0x00A3;
    default:
      return U'?';
  }
}

char standIn(char32_t cp) {
  switch (lineShape(cp)) {
    case 'q':
      return '-';
    case 'x':
      return '|';
    case 0:
      break;
    default:
      return '+';
  }
  if ((cp >= 0x2580 && cp <= 0x2593) || cp == 0x25A0) return '#';
  if (cp == 0x2219 || cp == 0x00B7) return '.';
  return '?';
}

void keepShorter(std::string& best, std::string candidate, bool& found) {
  if (!found || candidate.size() < best.size()) {
    best = std::move(candidate);
    found = true;
  }
}

}  // namespace

Frame Frame::fromConsole(const Console& console) {
  Frame f;
  // Video memory as it stands, character and attribute byte of each cell in
  // turn: this runs before every frame, between a key and its echo.
  static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable_v<Cell>,
                "a cell is laid out as video memory");
  std::memcpy(f.cells.data(), console.memory().data() + Memory::linear(console.videoSegment(), 0),
              sizeof f.cells);
  f.cursorRow = console.cursorRow();
  f.cursorColumn = console.cursorColumn();
  // Bit 5 of the start line switches the adapter's cursor off.
  f.cursorVisible = console.cursorVisible() && (console.cursorStart() & 0x20) == 0;
  // A cursor starting in the lower quarter of the cell (8 lines colour, 14
  // monochrome) is the thin normal one; anything taller is the insert block.
  const int cellLines = console.monochrome() ? 14 : 8;
  f.shape = (console.cursorStart() * 4 >= cellLines * 3 && console.cursorStart() <= console.cursorEnd())
                ? CursorShape::NORMAL
                : CursorShape::INSERT;
  return f;
}

FrameWriter::Glyph FrameWriter::glyphFor(std::uint8_t cp437, Charset charset, const TerminalCodes& codes) {
  const char32_t cp = cp437 == 0 ? U' ' : cp437ToUnicode(cp437);
  Glyph g;
  g.bytes = encodeCharacter(charset, cp);
  g.shows = cp;
  if (!g.bytes.empty()) return g;
  char shape = lineShape(cp);
  if (!shape) shape = otherShape(cp);
  if (shape) {
    if (const char c = codes.acsCharacter(shape)) {
      g.bytes = std::string(1, c);
      g.lineDrawing = true;
      g.shows = vt100Shows(shape);
      return g;
    }
  }
  const char s = standIn(cp);
  g.bytes = std::string(1, s);
  g.shows = static_cast<char32_t>(s);
  return g;
}

FrameWriter::FrameWriter(const TerminalCodes& codes, bool monochrome, Charset charset)
    : codes_(codes), monochrome_(monochrome) {
  for (int b = 0; b < 256; ++b) {
    auto& g = glyphs_[static_cast<std::size_t>(b)];
    g = glyphFor(static_cast<std::uint8_t>(b), charset, codes);
    anyLineDrawing_ = anyLineDrawing_ || g.lineDrawing;
  }
}

// The glyph's bytes, switching the line-drawing set on or off first where needed.
std::string FrameWriter::glyphCode(const Glyph& g) {
  if (!anyLineDrawing_ || (lineDrawingKnown_ && lineDrawingOn_ == g.lineDrawing)) return g.bytes;
  lineDrawingOn_ = g.lineDrawing;
  lineDrawingKnown_ = true;
  return (g.lineDrawing ? codes_.enterAcs : codes_.exitAcs) + g.bytes;
}

void FrameWriter::invalidate() {
  shownKnown_ = false;
  positionKnown_ = false;
  styleKnown_ = false;
  visibleKnown_ = false;
  shapeKnown_ = false;
  lineDrawingKnown_ = false;
}

FrameWriter::Style FrameWriter::styleFor(std::uint8_t attr) const {
  Style s;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  const bool blink = (attr & 0x80) != 0;
  if (monochrome_) {
    // The monochrome adapter knows normal, intense, underlined, inverse and
    // invisible; colours other than these show as normal.
    if ((fg & 7) == 0 && bg == 7) s.reverse = true;
    if ((fg & 7) == 1 && bg == 0) s.underline = true;
    s.bold = (fg & 8) != 0;
    s.blink = blink && !codes_.blink.empty();
    if (codes_.monochrome()) return s;
    // A colour terminal standing in for a monochrome adapter: grey on black.
    s.fg = (fg & 8) && codes_.colours >= 16 ? 15 : 7;
    s.bg = 0;
    if (s.reverse) {
      std::swap(s.fg, s.bg);
      s.reverse = false;
    }
    return s;
  }
  s.fg = TERMINAL_COLOUR[static_cast<std::size_t>(fg & 7)];
  s.bg = TERMINAL_COLOUR[static_cast<std::size_t>(bg)];
  if (fg & 8) {
    if (codes_.colours >= 16)
      s.fg += 8;
    else
      s.bold = true;
  }
  if (blink) {
    // Where the terminal cannot blink, the adapter's other reading of the bit
    // (a bright background) shows that the cell is special.
    if (!codes_.blink.empty())
      s.blink = true;
    else if (codes_.colours >= 16)
      s.bg += 8;
    else
      s.bold = true;
  }
  return s;
}

Cell FrameWriter::shownCell(Cell cell) const {
  if (cell.ch == 0) cell.ch = ' ';
  // Invisible on the monochrome adapter: black on black in any intensity.
  if (monochrome_ && (cell.attr & 0x77) == 0) return Cell{' ', 0x07};
  return cell;
}

std::string FrameWriter::attributeCode(const Style& t) const {
  if (!codes_.ansiAttributes) {
    std::string out = codes_.sgr0;
    if (t.bold) out += codes_.bold;
    if (t.blink) out += codes_.blink;
    if (t.underline) out += codes_.underline;
    if (t.reverse) out += codes_.reverse;
    if (t.fg >= 0) out += expanded(codes_.setaf, t.fg);
    if (t.bg >= 0) out += expanded(codes_.setab, t.bg);
    return out;
  }
  auto colour = [](int base, int c) {
    if (c < 0) return std::to_string(base + 9);
    if (c < 8) return std::to_string(base + c);
    return std::to_string(base + 60 + c - 8);
  };
  std::vector<std::string> all = {"0"};
  if (t.bold) all.push_back("1");
  if (t.underline) all.push_back("4");
  if (t.blink) all.push_back("5");
  if (t.reverse) all.push_back("7");
  if (t.fg >= 0) all.push_back(colour(30, t.fg));
  if (t.bg >= 0) all.push_back(colour(40, t.bg));
  auto join = [](const std::vector<std::string>& parts) {
    std::string out = "\x1b[";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ";" : "") + parts[i];
    return out + "m";
  };
  std::string full = join(all);
  if (!styleKnown_) return full;
  const Style& c = style_;
  std::vector<std::string> diff;
  if (t.bold != c.bold) diff.push_back(t.bold ? "1" : "22");
  if (t.underline != c.underline) diff.push_back(t.underline ? "4" : "24");
  if (t.blink != c.blink) diff.push_back(t.blink ? "5" : "25");
  if (t.reverse != c.reverse) diff.push_back(t.reverse ? "7" : "27");
  if (t.fg != c.fg) diff.push_back(colour(30, t.fg));
  if (t.bg != c.bg) diff.push_back(colour(40, t.bg));
  std::string changed = join(diff);
  return changed.size() < full.size() ? changed : full;
}

// tiparm formats with printf, and a frame weighs several moves: the
// expansions a frame asks for again are kept in a small table.
const std::string& FrameWriter::expanded(const std::string& capability, int first, int second) const {
  const auto slot = (reinterpret_cast<std::uintptr_t>(&capability) / sizeof(std::string) * 31 +
                     static_cast<std::uintptr_t>(first) * 7 + static_cast<std::uintptr_t>(second)) %
                    expansions_.size();
  Expansion& e = expansions_[slot];
  if (e.capability != &capability || e.first != first || e.second != second) {
    e.capability = &capability;
    e.first = first;
    e.second = second;
    e.text = TerminalCodes::expand(capability, first, second);
  }
  return e.text;
}

std::string FrameWriter::verticalCode(int fromRow, int row) const {
  const int d = row - fromRow;
  if (d == 0) return {};
  std::string best;
  bool found = false;
  if (d > 0) {
    if (!codes_.cud1.empty() && d <= 4) keepShorter(best, repeated(codes_.cud1, d), found);
    if (!codes_.cud.empty()) keepShorter(best, expanded(codes_.cud, d), found);
  } else {
    if (!codes_.cuu1.empty() && -d <= 4) keepShorter(best, repeated(codes_.cuu1, -d), found);
    if (!codes_.cuu.empty()) keepShorter(best, expanded(codes_.cuu, -d), found);
  }
  if (!codes_.vpa.empty()) keepShorter(best, expanded(codes_.vpa, row - 1), found);
  // No way found: the caller's absolute move wins.
  return found ? best : std::string(1000, ' ');
}

std::string FrameWriter::horizontalCode(const Frame& frame, int row, int from, int column,
                                        bool sameRow) const {
  const int d = column - from;
  if (d == 0) return {};
  std::string best;
  bool found = false;
  if (column == 1 && !codes_.cr.empty()) keepShorter(best, codes_.cr, found);
  if (!codes_.hpa.empty()) keepShorter(best, expanded(codes_.hpa, column - 1), found);
  if (d > 0) {
    if (!codes_.cuf1.empty() && d <= 4) keepShorter(best, repeated(codes_.cuf1, d), found);
    if (!codes_.cuf.empty()) keepShorter(best, expanded(codes_.cuf, d), found);
    // Writing the cells in between again, when the terminal shows them
    // already in the current attribute, is often the shortest move of all.
    if (sameRow && shownKnown_ && styleKnown_ && d <= 8) {
      std::string cells;
      bool fits = true;
      for (int c = from; c < column && fits; ++c) {
        const std::size_t i = static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + c - 1);
        const Cell want = shownCell(frame.cells[i]);
        const Glyph& g = glyphs_[want.ch];
        fits = shown_[i] == want && styleFor(want.attr) == style_ &&
               (!anyLineDrawing_ || (lineDrawingKnown_ && g.lineDrawing == lineDrawingOn_));
        cells += g.bytes;
      }
      if (fits) keepShorter(best, cells, found);
    }
  } else {
    if (!codes_.cub1.empty() && -d <= 4) keepShorter(best, repeated(codes_.cub1, -d), found);
    if (!codes_.cub.empty()) keepShorter(best, expanded(codes_.cub, -d), found);
  }
  return found ? best : std::string(1000, ' ');
}

std::string FrameWriter::moveCode(const Frame& frame, int row, int column) const {
  // Most changed cells follow the one written before: no move, and no
  // terminfo expansion to find that out.
  if (positionKnown_ && row == row_ && column == column_) return {};
  std::string best = expanded(codes_.cup, row - 1, column - 1);
  if (!positionKnown_) return best;
  std::string relative = verticalCode(row_, row);
  relative += horizontalCode(frame, row, column_, column, row == row_);
  if (relative.size() < best.size()) best = relative;
  return best;
}

std::string FrameWriter::update(const Frame& frame) {
  std::string out;
  const int cursorRow = std::clamp(frame.cursorRow, 1, SCREEN_ROWS);
  const int cursorColumn = std::clamp(frame.cursorColumn, 1, SCREEN_COLUMNS);
  // Where the cursor stood on its final place before it went elsewhere: a
  // save there and a restore at the end is often shorter than the way back.
  struct SavePoint {
    std::size_t offset;
    Style style;
    bool styleKnown;
  };
  std::optional<SavePoint> save;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    // Most rows are as the terminal shows them (the copy holds cells as
    // shown, and a cell's shown form is its own shown form).
    const auto rowStart = static_cast<std::size_t>(r - 1) * SCREEN_COLUMNS;
    if (shownKnown_ &&
        std::memcmp(&frame.cells[rowStart], &shown_[rowStart], SCREEN_COLUMNS * sizeof(Cell)) == 0) {
      continue;
    }
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
      const std::size_t i = rowStart + static_cast<std::size_t>(c - 1);
      if (shownKnown_ && frame.cells[i] == shown_[i]) continue;
      const Cell want = shownCell(frame.cells[i]);
      if (shownKnown_ && shown_[i] == want) continue;
      if (codes_.lastCellScrolls && r == SCREEN_ROWS && c == SCREEN_COLUMNS) continue;
      if (positionKnown_ && row_ == cursorRow && column_ == cursorColumn && (r != row_ || c != column_)) {
        save = SavePoint{out.size(), style_, styleKnown_};
      }
      out += moveCode(frame, r, c);
      row_ = r;
      column_ = c;
      positionKnown_ = true;
      const Style s = styleFor(want.attr);
      if (!styleKnown_ || !(s == style_)) {
        out += attributeCode(s);
        style_ = s;
        styleKnown_ = true;
        // sgr0 of some entries also leaves the line-drawing set (screen's ^O).
        if (!codes_.ansiAttributes) lineDrawingKnown_ = false;
      }
      out += glyphCode(glyphs_[want.ch]);
      shown_[i] = want;
      // After the last column the terminal's cursor waits to wrap; where it
      // stands then differs between terminals.
      if (++column_ > SCREEN_COLUMNS) positionKnown_ = false;
    }
  }
  shownKnown_ = true;

  if (frame.cursorVisible) {
    const std::string move = moveCode(frame, cursorRow, cursorColumn);
    const std::size_t saving = codes_.saveCursor.size() + codes_.restoreCursor.size();
    if (save && !codes_.saveCursor.empty() && !codes_.restoreCursor.empty() && saving < move.size()) {
      out.insert(save->offset, codes_.saveCursor);
      out += codes_.restoreCursor;
      // The restore brings back the attributes of the save as well, and on
      // most terminals the character set.
      style_ = save->style;
      styleKnown_ = save->styleKnown;
      lineDrawingKnown_ = false;
    } else {
      out += move;
    }
    row_ = cursorRow;
    column_ = cursorColumn;
    positionKnown_ = true;
    if (!visibleKnown_ || !visible_) {
      out += codes_.cnorm;
      shapeKnown_ = false;  // xterm's cnorm also stops the cursor blinking
    }
    if (!codes_.cursorStyle.empty() && (!shapeKnown_ || shape_ != frame.shape)) {
      // DECSCUSR: 1 blinking block, 3 blinking underline, as the adapter's cursor blinks.
      out += expanded(codes_.cursorStyle, frame.shape == CursorShape::INSERT ? 1 : 3);
      shape_ = frame.shape;
      shapeKnown_ = true;
    }
  } else if (!visibleKnown_ || visible_) {
    out += codes_.civis;
  }
  visible_ = frame.cursorVisible;
  visibleKnown_ = true;
  return out;
}

}  // namespace zpa::terminal
