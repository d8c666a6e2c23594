#include "host/terminal/FrameWriter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "codepage/Cp437.h"

namespace zpa::terminal {

namespace {

// Text-mode colour numbers (blue = 1, red = 4) to the terminal's (red = 1, blue = 4).
constexpr std::array<int, 8> TERMINAL_COLOUR = {0, 4, 2, 6, 1, 5, 3, 7};

// A move that cannot be made this way: longer than any that can.
constexpr std::size_t NO_WAY = 1000;

std::size_t decimalDigits(int n) {
  std::size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

void appendDecimal(std::string& out, int n) {
  char digits[12];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), n).ptr;
  out.append(digits, end);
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

// A code without parameters, count times.
template <typename Step>
Step repeatStep(const std::string& code, int count) {
  Step step;
  step.kind = Step::Kind::REPEAT;
  step.repeated = &code;
  step.count = count;
  step.length = code.size() * static_cast<std::size_t>(count);
  return step;
}

// Ties keep the way considered first.
template <typename Step>
void keepShorter(Step& best, const Step& candidate, bool& found) {
  if (!found || candidate.length < best.length) {
    best = candidate;
    found = true;
  }
}

}  // namespace

static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable_v<Cell>, "a cell is laid out as video memory");

FrameView FrameView::ofConsole(const Console& console) {
  FrameView f;
  f.bytes = console.memory().data() + Memory::linear(console.videoSegment(), 0);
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

FrameView Frame::view() const {
  return FrameView{reinterpret_cast<const std::uint8_t*>(cells.data()), cursorRow, cursorColumn,
                   cursorVisible, shape};
}

Frame Frame::fromConsole(const Console& console) {
  const FrameView v = FrameView::ofConsole(console);
  Frame f;
  std::memcpy(f.cells.data(), v.bytes, sizeof f.cells);
  f.cursorRow = v.cursorRow;
  f.cursorColumn = v.cursorColumn;
  f.cursorVisible = v.cursorVisible;
  f.shape = v.shape;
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
    : codes_(codes),
      monochrome_(monochrome),
      cup_(recognised(codes.cup)),
      hpa_(recognised(codes.hpa)),
      vpa_(recognised(codes.vpa)),
      cuf_(recognised(codes.cuf)),
      cub_(recognised(codes.cub)),
      cuu_(recognised(codes.cuu)),
      cud_(recognised(codes.cud)) {
  for (int b = 0; b < 256; ++b) {
    auto& g = glyphs_[static_cast<std::size_t>(b)];
    g = glyphFor(static_cast<std::uint8_t>(b), charset, codes);
    anyLineDrawing_ = anyLineDrawing_ || g.lineDrawing;
  }
}

// The glyph's bytes, switching the line-drawing set on or off first where needed.
void FrameWriter::appendGlyph(std::string& out, const Glyph& g) {
  if (anyLineDrawing_ && (!lineDrawingKnown_ || lineDrawingOn_ != g.lineDrawing)) {
    lineDrawingOn_ = g.lineDrawing;
    lineDrawingKnown_ = true;
    out += g.lineDrawing ? codes_.enterAcs : codes_.exitAcs;
  }
  out += g.bytes;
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

FrameWriter::Parametrised FrameWriter::recognised(const std::string& capability) {
  Parametrised p;
  p.capability = &capability;
  const std::string_view c = capability;
  const auto form = [&](std::string_view start, int offset, bool two) {
    const char last = c.empty() ? '\0' : c.back();
    if (c.size() != start.size() + 1 || !c.starts_with(start) || last < '@' || last > '~') return false;
    p.final = last;
    p.offset = offset;
    p.twoParameters = two;
    return true;
  };
  if (form("\x1b[%p1%d", 0, false) || form("\x1b[%i%p1%d", 1, false)) return p;
  form("\x1b[%i%p1%d;%p2%d", 1, true);
  return p;
}

std::size_t FrameWriter::codeLength(const Parametrised& code, int first, int second) const {
  if (!code.final || first < 0 || second < 0) return expanded(*code.capability, first, second).size();
  std::size_t length = 3 + decimalDigits(first + code.offset);
  if (code.twoParameters) length += 1 + decimalDigits(second + code.offset);
  return length;
}

void FrameWriter::appendCode(std::string& out, const Parametrised& code, int first, int second) const {
  if (!code.final || first < 0 || second < 0) {
    out += expanded(*code.capability, first, second);
    return;
  }
  out += "\x1b[";
  appendDecimal(out, first + code.offset);
  if (code.twoParameters) {
    out += ';';
    appendDecimal(out, second + code.offset);
  }
  out += code.final;
}

FrameWriter::MoveStep FrameWriter::codeStep(const Parametrised& code, int first, int second) const {
  MoveStep step;
  step.kind = MoveStep::Kind::CODE;
  step.code = &code;
  step.first = first;
  step.second = second;
  step.length = codeLength(code, first, second);
  return step;
}

FrameWriter::MoveStep FrameWriter::verticalStep(int fromRow, int row) const {
  const int d = row - fromRow;
  MoveStep best;
  if (d == 0) return best;
  bool found = false;
  if (d > 0) {
    if (!codes_.cud1.empty() && d <= 4) keepShorter(best, repeatStep<MoveStep>(codes_.cud1, d), found);
    if (cud_.available()) keepShorter(best, codeStep(cud_, d), found);
  } else {
    if (!codes_.cuu1.empty() && -d <= 4) keepShorter(best, repeatStep<MoveStep>(codes_.cuu1, -d), found);
    if (cuu_.available()) keepShorter(best, codeStep(cuu_, -d), found);
  }
  if (vpa_.available()) keepShorter(best, codeStep(vpa_, row - 1), found);
  // No way found: the caller's absolute move wins.
  if (!found) best.length = NO_WAY;
  return best;
}

FrameWriter::MoveStep FrameWriter::horizontalStep(const FrameView& frame, int row, int from, int column,
                                                  bool sameRow) const {
  const int d = column - from;
  MoveStep best;
  if (d == 0) return best;
  bool found = false;
  if (column == 1 && !codes_.cr.empty()) keepShorter(best, repeatStep<MoveStep>(codes_.cr, 1), found);
  if (hpa_.available()) keepShorter(best, codeStep(hpa_, column - 1), found);
  if (d > 0) {
    if (!codes_.cuf1.empty() && d <= 4) keepShorter(best, repeatStep<MoveStep>(codes_.cuf1, d), found);
    if (cuf_.available()) keepShorter(best, codeStep(cuf_, d), found);
    // Writing the cells in between again, when the terminal shows them
    // already in the current attribute, is often the shortest move of all.
    if (sameRow && shownKnown_ && styleKnown_ && d <= 8) {
      MoveStep cells;
      cells.kind = MoveStep::Kind::CELLS;
      cells.count = d;
      cells.first = row;
      cells.second = from;
      bool fits = true;
      for (int c = from; c < column && fits; ++c) {
        const std::size_t i = static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + c - 1);
        const Cell want = shownCell(frame.cell(i));
        const Glyph& g = glyphs_[want.ch];
        fits = shown_[i] == want && styleFor(want.attr) == style_ &&
               (!anyLineDrawing_ || (lineDrawingKnown_ && g.lineDrawing == lineDrawingOn_));
        cells.length += g.bytes.size();
      }
      if (fits) keepShorter(best, cells, found);
    }
  } else {
    if (!codes_.cub1.empty() && -d <= 4) keepShorter(best, repeatStep<MoveStep>(codes_.cub1, -d), found);
    if (cub_.available()) keepShorter(best, codeStep(cub_, -d), found);
  }
  if (!found) best.length = NO_WAY;
  return best;
}

FrameWriter::Move FrameWriter::planMove(const FrameView& frame, int row, int column) const {
  // Most changed cells follow the one written before: no move, and nothing
  // to weigh to find that out.
  Move move;
  if (positionKnown_ && row == row_ && column == column_) return move;
  move.first = codeStep(cup_, row - 1, column - 1);
  move.length = move.first.length;
  if (!positionKnown_) return move;
  const MoveStep vertical = verticalStep(row_, row);
  const MoveStep horizontal = horizontalStep(frame, row, column_, column, row == row_);
  if (vertical.length + horizontal.length < move.length) {
    move.first = vertical;
    move.second = horizontal;
    move.length = vertical.length + horizontal.length;
  }
  return move;
}

void FrameWriter::appendStep(std::string& out, const FrameView& frame, const MoveStep& step) const {
  switch (step.kind) {
    case MoveStep::Kind::NONE:
      break;
    case MoveStep::Kind::REPEAT:
      for (int i = 0; i < step.count; ++i) out += *step.repeated;
      break;
    case MoveStep::Kind::CODE:
      appendCode(out, *step.code, step.first, step.second);
      break;
    case MoveStep::Kind::CELLS:
      for (int c = step.second; c < step.second + step.count; ++c) {
        const std::size_t i = static_cast<std::size_t>((step.first - 1) * SCREEN_COLUMNS + c - 1);
        out += glyphs_[shownCell(frame.cell(i)).ch].bytes;
      }
      break;
  }
}

void FrameWriter::appendMove(std::string& out, const FrameView& frame, const Move& move) const {
  appendStep(out, frame, move.first);
  appendStep(out, frame, move.second);
}

std::string FrameWriter::update(const FrameView& frame) {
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
        std::memcmp(frame.bytes + 2 * rowStart, &shown_[rowStart], SCREEN_COLUMNS * sizeof(Cell)) == 0) {
      continue;
    }
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
      const std::size_t i = rowStart + static_cast<std::size_t>(c - 1);
      const Cell cell = frame.cell(i);
      if (shownKnown_ && cell == shown_[i]) continue;
      const Cell want = shownCell(cell);
      if (shownKnown_ && shown_[i] == want) continue;
      if (codes_.lastCellScrolls && r == SCREEN_ROWS && c == SCREEN_COLUMNS) continue;
      if (positionKnown_ && row_ == cursorRow && column_ == cursorColumn && (r != row_ || c != column_)) {
        save = SavePoint{out.size(), style_, styleKnown_};
      }
      if (!positionKnown_ || row_ != r || column_ != c) appendMove(out, frame, planMove(frame, r, c));
      row_ = r;
      column_ = c;
      positionKnown_ = true;
      // Neighbouring cells mostly share their attribute byte.
      if (want.attr != styledAttribute_) {
        styledAttribute_ = want.attr;
        styled_ = styleFor(want.attr);
      }
      const Style& s = styled_;
      if (!styleKnown_ || !(s == style_)) {
        out += attributeCode(s);
        style_ = s;
        styleKnown_ = true;
        // sgr0 of some entries also leaves the line-drawing set (screen's ^O).
        if (!codes_.ansiAttributes) lineDrawingKnown_ = false;
      }
      appendGlyph(out, glyphs_[want.ch]);
      shown_[i] = want;
      // After the last column the terminal's cursor waits to wrap; where it
      // stands then differs between terminals.
      if (++column_ > SCREEN_COLUMNS) positionKnown_ = false;
    }
  }
  shownKnown_ = true;

  if (frame.cursorVisible) {
    const Move move = planMove(frame, cursorRow, cursorColumn);
    const std::size_t saving = codes_.saveCursor.size() + codes_.restoreCursor.size();
    if (save && !codes_.saveCursor.empty() && !codes_.restoreCursor.empty() && saving < move.length) {
      out.insert(save->offset, codes_.saveCursor);
      out += codes_.restoreCursor;
      // The restore brings back the attributes of the save as well, and on
      // most terminals the character set.
      style_ = save->style;
      styleKnown_ = save->styleKnown;
      lineDrawingKnown_ = false;
    } else {
      appendMove(out, frame, move);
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
