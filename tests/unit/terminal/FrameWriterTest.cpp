#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "codepage/Cp437.h"
#include "host/terminal/FrameWriter.h"
#include "platform/Memory.h"

namespace zpa::terminal {
namespace {

// A small xterm: enough of it to read back what the frame writer sends.
class MiniTerminal {
 public:
  // The attributes in force for the next glyph; -1 is the terminal's default colour, 0 to 15 are
  // ANSI colours. The defaulted comparison covers all fields, so a stray underline or blink makes
  // a cell differ.
  struct Pen {
    int fg = -1, bg = -1;
    bool bold = false, blink = false, underline = false, reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  struct Shown {
    std::string glyph = " ";
    Pen pen;
  };

  std::array<std::array<Shown, 80>, 25> screen;
  int row = 0, column = 0;  // 0-based
  // Set after a glyph went into the last column: the cursor stays there and the wrap happens when
  // the next glyph arrives, as xterm does it.
  bool pendingWrap = false;
  bool cursorVisible = true;
  int cursorStyle = 0;
  Pen pen;

  // Takes the bytes of one update. No partial sequence is carried over to the next call, so an
  // update must end on a whole sequence and a whole character.
  void apply(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        i = escape(bytes, i);
      } else if (b == '\r') {
        column = 0, pendingWrap = false, ++i;
      } else if (b == '\n') {
        // Moves down in the same column and stops at the bottom; the model does not scroll. Unlike
        // CR and BS it leaves a pending wrap standing.
        row = std::min(row + 1, 24), ++i;
      } else if (b == '\b') {
        column = std::max(column - 1, 0), pendingWrap = false, ++i;
      } else if (b < 0x20) {
        ADD_FAILURE() << "control byte " << int(b);
        ++i;
      } else {
        // The first byte of a UTF-8 character gives its length: E2 in E2 95 90 lies between E0 and
        // EF, so three bytes are stored as one glyph.
        std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        put(bytes.substr(i, len));
        i += len;
      }
    }
  }

 private:
  // One slot, not a stack: a second save overwrites the first. It holds the pen too, so a restore
  // also brings back the attributes.
  struct Saved {
    int row, column;
    Pen pen;
  } saved_{0, 0, {}};

  // Writes at the cursor and moves on. A glyph in column 79 leaves the column at 79 with the wrap
  // pending; the one after it lands in column 0 of the next row, or of row 24 again when that was
  // the bottom.
  void put(const std::string& glyph) {
    if (pendingWrap) {
      column = 0;
      row = std::min(row + 1, 24);
      pendingWrap = false;
    }
    screen[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = Shown{glyph, pen};
    if (column == 79)
      pendingWrap = true;
    else
      ++column;
  }

  // Carries out the sequence that starts at i and returns the index of the first byte after it,
  // where apply goes on.
  std::size_t escape(const std::string& s, std::size_t i) {
    if (i + 1 >= s.size()) {
      ADD_FAILURE() << "Esc at the end";
      return s.size();
    }
    const char c = s[i + 1];
    if (c == '7') {
      saved_ = {row, column, pen};
      return i + 2;
    }
    if (c == '8') {
      row = saved_.row, column = saved_.column, pen = saved_.pen, pendingWrap = false;
      return i + 2;
    }
    // Choosing a character set takes three bytes and is skipped, so this model does not tell line
    // drawing from plain letters.
    if (c == '(') return i + 3;
    if (c != '[') {
      ADD_FAILURE() << "unknown escape " << c;
      return i + 2;
    }
    std::size_t j = i + 2;
    std::string params;
    // The space is accepted because the cursor style sequence has one before its final letter: ESC
    // [ 3 space q gives "3 ", which atoi reads as 3.
    while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';' || s[j] == '?' || s[j] == ' '))
      params += s[j++];
    const char final = s[j];
    std::vector<int> p;
    bool priv = !params.empty() && params[0] == '?';
    std::string body = priv ? params.substr(1) : params;
    // Splits at the semicolons; "25;80" becomes 25 and 80. An empty part counts as 0, and an empty
    // body still goes round once, so p holds at least one number below.
    for (std::size_t k = 0; k <= body.size();) {
      const std::size_t e = body.find(';', k);
      p.push_back(std::atoi(body.substr(k, e == std::string::npos ? std::string::npos : e - k).c_str()));
      if (e == std::string::npos) break;
      k = e + 1;
    }
    // A missing or zero count means 1: ESC [ C moves one column and ESC [ H goes to the top left.
    const int n = p.empty() || p[0] == 0 ? 1 : p[0];
    // A change of attributes keeps the wrap pending; the other sequences end it. Without this
    // distinction a colour change after column 80 would put the next glyph in the wrong place.
    if (final != 'm') pendingWrap = false;
    switch (final) {
      case 'H':
        row = n - 1, column = (p.size() > 1 && p[1] ? p[1] : 1) - 1;
        break;
      case 'G':
        column = n - 1;
        break;
      case 'd':
        row = n - 1;
        break;
      // Relative moves are not held at the edges here, so that a move too far is reported by the
      // check after the switch.
      case 'A':
        row -= n;
        break;
      case 'B':
        row += n;
        break;
      case 'C':
        column += n;
        break;
      case 'D':
        column -= n;
        break;
      case 'm':
        sgr(p);
        break;
      case 'q':
        // Uses p[0] and not n, since style 0 must not turn into style 1.
        cursorStyle = p.empty() ? 0 : p[0];
        break;
      case 'h':
      case 'l':
        // Mode 25 is cursor visibility; other modes are accepted without effect.
        if (priv && p[0] == 25) cursorVisible = final == 'h';
        break;
      default:
        ADD_FAILURE() << "unknown final " << final;
    }
    EXPECT_TRUE(row >= 0 && row < 25 && column >= 0 && column < 80) << "cursor off the screen";
    return j + 1;
  }

  // Applies the numbers from left to right, so 0;1;33 clears the pen, then sets bold and colour 3.
  // The bright ranges 90 to 97 and 100 to 107 become colours 8 to 15. Extended colours introduced
  // by 38 or 48 are not understood and fail the test.
  void sgr(const std::vector<int>& p) {
    for (int v : p) {
      if (v == 0)
        pen = Pen{};
      else if (v == 1)
        pen.bold = true;
      else if (v == 4)
        pen.underline = true;
      else if (v == 5)
        pen.blink = true;
      else if (v == 7)
        pen.reverse = true;
      else if (v == 22)
        pen.bold = false;
      else if (v == 24)
        pen.underline = false;
      else if (v == 25)
        pen.blink = false;
      else if (v == 27)
        pen.reverse = false;
      else if (v >= 30 && v <= 37)
        pen.fg = v - 30;
      else if (v == 39)
        pen.fg = -1;
      else if (v >= 40 && v <= 47)
        pen.bg = v - 40;
      else if (v == 49)
        pen.bg = -1;
      else if (v >= 90 && v <= 97)
        pen.fg = v - 90 + 8;
      else if (v >= 100 && v <= 107)
        pen.bg = v - 100 + 8;
      else
        ADD_FAILURE() << "unknown SGR " << v;
    }
  }
};

using Pen = MiniTerminal::Pen;
// DOS has blue in bit 0 and red in bit 2, ANSI has them the other way round, so 1 and 4 change
// places, as do 3 and 6; 0, 2, 5 and 7 stay.
constexpr std::array<int, 8> ANSI = {0, 4, 2, 6, 1, 5, 3, 7};

// How each kind of terminal should show a text-mode attribute.
Pen colourPen(std::uint8_t a) {
  // For 0x1E the foreground bits are 6, which is ANSI 3, and the intensity bit makes it 11; the
  // background 1 becomes 4. Bit 7 is blink, so a background has eight colours only.
  return Pen{ANSI[a & 7] + ((a & 8) ? 8 : 0), ANSI[(a >> 4) & 7], false, (a & 0x80) != 0, false, false};
}
// With eight colours there is no bright foreground, so the intensity bit becomes bold: 0x1E is
// colour 3 on 4 in bold.
Pen eightColourPen(std::uint8_t a) {
  return Pen{ANSI[a & 7], ANSI[(a >> 4) & 7], (a & 8) != 0, (a & 0x80) != 0, false, false};
}
// The mask 0x77 leaves out intensity and blink. Black on white is reverse, foreground 1 on black
// is underline, other pairs are plain; 0xF0 is therefore reverse and blinking.
Pen monoPen(std::uint8_t a) {
  Pen p;
  p.bold = (a & 8) != 0;
  p.blink = (a & 0x80) != 0;
  p.reverse = (a & 0x77) == 0x70;
  p.underline = (a & 0x77) == 0x01;
  return p;
}

// No colours and no colour strings, which leaves bold, blink, underline and reverse to show an
// attribute with.
TerminalCodes monoCodes() {
  TerminalCodes c = TerminalCodes::xterm();
  c.colours = 0;
  c.setaf.clear();
  c.setab.clear();
  return c;
}

std::string glyphOf(std::uint8_t ch) {
  const char byte = static_cast<char>(ch);
  return toUtf8(std::string_view(&byte, 1));
}

// A reproducible stream of pseudo-random numbers.
struct Random {
  // The fixed start makes each failure repeatable, and a new object per variant gives all variants
  // the same frames. The 32-bit arithmetic wraps by design; below() uses the upper half, which
  // varies better than the low bits.
  std::uint32_t state = 12345;
  int below(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(n));
  }
};

Frame blankFrame() {
  Frame f;
  for (auto& c : f.cells) c = Cell{' ', 0x07};
  return f;
}

// A terminal to try together with the rule for what it should show: pen turns an attribute into
// the pen expected there.
struct Variant {
  const char* what;
  TerminalCodes codes;
  bool monochrome;
  Pen (*pen)(std::uint8_t);
};

// Compares the model with the frame the writer was given. Frame positions count from 1, the
// model's from 0. A failed ASSERT leaves this function only, so the caller has to ask for a fatal
// failure itself.
void expectShows(const MiniTerminal& t, const Frame& f, const Variant& v, int step) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell cell = f.at(r, c);
      const auto& shown = t.screen[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
      // Foreground and background are both black, as in 0x00, 0x08 or 0x80. Without colours that
      // can be shown only as a blank, and the pen of such a blank does not matter.
      const bool invisible = v.monochrome && (cell.attr & 0x77) == 0;
      ASSERT_EQ(shown.glyph, invisible ? std::string(" ") : glyphOf(cell.ch))
          << v.what << " step " << step << " at " << r << "," << c;
      if (invisible) continue;
      ASSERT_EQ(shown.pen, v.pen(cell.attr)) << v.what << " step " << step << " at " << r << "," << c;
    }
  }
  // While the cursor is hidden the writer may leave it anywhere, so its position is compared only
  // when it is visible.
  if (f.cursorVisible) {
    EXPECT_EQ(t.row + 1, f.cursorRow) << v.what << " step " << step;
    EXPECT_EQ(t.column + 1, f.cursorColumn) << v.what << " step " << step;
  }
  EXPECT_EQ(t.cursorVisible, f.cursorVisible) << v.what << " step " << step;
}

TEST(FrameWriter, TerminalShowsEveryFrameExactly) {
  TerminalCodes eightColours = TerminalCodes::xterm();
  eightColours.colours = 8;
  TerminalCodes byStrings = eightColours;  // no SGR arithmetic: the terminfo strings only
  byStrings.ansiAttributes = false;
  byStrings.setaf = "\x1b[3%p1%dm";
  byStrings.setab = "\x1b[4%p1%dm";
  TerminalCodes noShortcuts = TerminalCodes::xterm();  // only absolute moves
  noShortcuts.hpa = noShortcuts.vpa = noShortcuts.cuf = noShortcuts.cub = noShortcuts.cuu = noShortcuts.cud =
      "";
  noShortcuts.cuf1 = noShortcuts.cub1 = noShortcuts.cuu1 = noShortcuts.cud1 = noShortcuts.cr = "";
  noShortcuts.saveCursor = noShortcuts.restoreCursor = "";
  const std::vector<Variant> variants = {
      {"xterm-256color", TerminalCodes::xterm(), false, colourPen},
      {"8 colours", eightColours, false, eightColourPen},
      {"terminfo strings", byStrings, false, eightColourPen},
      {"cup only", noShortcuts, false, colourPen},
      {"monochrome terminal", monoCodes(), true, monoPen},
  };
  // Writer and model both live through all 60 steps of a variant, so each update builds on what
  // the earlier ones left on the screen.
  for (const auto& v : variants) {
    FrameWriter writer(v.codes, v.monochrome);
    MiniTerminal terminal;
    Random random;
    Frame f = blankFrame();
    for (int step = 0; step < 60; ++step) {
      // A few cells change, sometimes a whole row, now and then much of the screen.
      const int changes = step % 10 == 0 ? 900 : 1 + random.below(12);
      for (int k = 0; k < changes; ++k) {
        Cell& cell = f.at(1 + random.below(25), 1 + random.below(80));
        cell.ch = static_cast<std::uint8_t>(random.below(256));
        // Two of three changes keep the old attribute, which leaves runs of equal attributes
        // beside single odd cells.
        if (random.below(3) == 0) cell.attr = static_cast<std::uint8_t>(random.below(256));
      }
      if (step % 7 == 3) {
        // Fills the bottom row to column 80, so that a wrap after the last cell of the screen
        // would be noticed.
        for (int c = 1; c <= 80; ++c) f.at(25, c) = Cell{static_cast<std::uint8_t>('A' + c % 26), 0x70};
      }
      if (step % 2) {
        // Typing: a character at the cursor, the cursor one further, a
        // counter elsewhere in another attribute.
        f.at(f.cursorRow, f.cursorColumn) = Cell{static_cast<std::uint8_t>('a' + step % 26), 0x07};
        // At column 80 the cursor stays put, so the next typed character overwrites the last cell,
        // as a pending wrap must allow.
        f.cursorColumn = std::min(f.cursorColumn + 1, 80);
        f.at(25, 70) =
            Cell{static_cast<std::uint8_t>('0' + step % 10), static_cast<std::uint8_t>(random.below(256))};
      } else {
        f.cursorRow = 1 + random.below(25);
        f.cursorColumn = 1 + random.below(80);
      }
      f.cursorVisible = random.below(5) != 0;
      f.shape = random.below(2) ? CursorShape::INSERT : CursorShape::NORMAL;
      terminal.apply(writer.update(f));
      expectShows(terminal, f, v, step);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Moves in the usual ESC [ n X form are counted and written by the writer
// itself; spelled any other way they go through terminfo's expansion. Both
// must choose and send the same bytes.
TEST(FrameWriter, CountedMovesMatchTerminfoExpansion) {
  const TerminalCodes counted = TerminalCodes::xterm();
  TerminalCodes expanded = counted;  // the same moves, spelled so that only terminfo expands them
  expanded.cup = "\x1b[%i%p1%{0}%+%d;%p2%{0}%+%dH";
  expanded.hpa = "\x1b[%i%p1%{0}%+%dG";
  expanded.vpa = "\x1b[%i%p1%{0}%+%dd";
  expanded.cuf = "\x1b[%p1%{0}%+%dC";
  expanded.cub = "\x1b[%p1%{0}%+%dD";
  expanded.cuu = "\x1b[%p1%{0}%+%dA";
  expanded.cud = "\x1b[%p1%{0}%+%dB";
  // Shows first that the respelled string means the same: %i adds one to both numbers and adding
  // zero changes nothing, so 24 and 79 become 25 and 80.
  ASSERT_EQ(TerminalCodes::expand(expanded.cup, 24, 79), "\x1b[25;80H");
  FrameWriter a(counted, false), b(expanded, false);
  Random random;
  Frame f = blankFrame();
  for (int step = 0; step < 300; ++step) {
    const int changes = step % 25 == 0 ? 600 : 1 + random.below(6);
    for (int k = 0; k < changes; ++k) {
      f.at(1 + random.below(25), 1 + random.below(80)) =
          Cell{static_cast<std::uint8_t>(random.below(256)),
               static_cast<std::uint8_t>(random.below(4) ? 0x07 : 0x70)};
    }
    f.cursorRow = 1 + random.below(25);
    f.cursorColumn = 1 + random.below(80);
    // Both writers get the same frames from the start. One different choice would also leave them
    // with different cursor positions, so the comparison stops at the first step that differs.
    ASSERT_EQ(a.update(f), b.update(f)) << "step " << step;
  }
}

TEST(FrameWriter, SendsOnlyWhatChanged) {
  const TerminalCodes codes = TerminalCodes::xterm();
  FrameWriter writer(codes, false);
  Frame f = blankFrame();
  f.cursorRow = 2;
  f.cursorColumn = 5;
  writer.update(f);
  EXPECT_EQ(writer.update(f), "") << "an unchanged screen sends nothing";

  // Typing: the character under the cursor, the cursor one further.
  f.at(2, 5).ch = 'x';
  f.cursorColumn = 6;
  // Writing the character already takes the cursor from column 5 to 6, so no move is needed.
  EXPECT_EQ(writer.update(f), "x");

  // A character elsewhere and back: saved and restored cursor.
  f.at(25, 30).ch = '7';
  // Save, go to row 25 column 30, write, restore. The literal is split because a 7 or 8 directly
  // after \x1b would be read as a further hex digit.
  EXPECT_EQ(writer.update(f),
            "\x1b"
            "7\x1b[25;30H7\x1b"
            "8");

  // Cells between that already show right are written again instead of a move.
  f.at(2, 6).ch = 'a';
  f.at(2, 8).ch = 'b';
  f.cursorColumn = 9;
  // The cursor stands in column 6. Column 7 is already blank, and writing that blank again takes
  // one byte, less than any move sequence; after the b the cursor is in column 9, where the frame
  // wants it.
  EXPECT_EQ(writer.update(f), "a b");

  // After invalidate every cell goes out again.
  writer.invalidate();
  // The screen has 25 times 80, that is 2000 cells with at least one byte each, and the control
  // sequences come on top.
  EXPECT_GT(writer.update(f).size(), 2000u);
}

TEST(FrameWriter, GlyphsOfAllCodes) {
  const TerminalCodes codes = TerminalCodes::xterm();
  FrameWriter writer(codes, false);
  MiniTerminal terminal;
  Frame f = blankFrame();
  // Code b lands in row b / 80 and column b % 80, counted from 0: 132 is 80 + 52 and is found in
  // screen[1][52] below.
  for (int b = 0; b < 256; ++b) f.at(1 + b / 80, 1 + b % 80).ch = static_cast<std::uint8_t>(b);
  terminal.apply(writer.update(f));
  EXPECT_EQ(terminal.screen[0][0].glyph, " ");  // code 0 is a blank
  EXPECT_EQ(terminal.screen[0][1].glyph, "☺");
  EXPECT_EQ(terminal.screen[0][21].glyph, "§");
  EXPECT_EQ(terminal.screen[0][31].glyph, "▼");
  EXPECT_EQ(terminal.screen[1][47].glyph, "⌂");  // 127
  EXPECT_EQ(terminal.screen[1][52].glyph, "ä");  // 132
  EXPECT_EQ(terminal.screen[2][59].glyph, "█");  // 219
}

TEST(FrameWriter, CursorStyleAndVisibility) {
  const TerminalCodes codes = TerminalCodes::xterm();
  FrameWriter writer(codes, false);
  MiniTerminal terminal;
  Frame f = blankFrame();
  terminal.apply(writer.update(f));
  EXPECT_EQ(terminal.cursorStyle, 3);  // blinking underline
  f.shape = CursorShape::INSERT;
  terminal.apply(writer.update(f));
  EXPECT_EQ(terminal.cursorStyle, 1);  // blinking block
  f.cursorVisible = false;
  // Hiding sends this one sequence and nothing about the shape, which has not changed.
  EXPECT_EQ(writer.update(f), "\x1b[?25l");
  f.cursorVisible = true;
  terminal.apply(writer.update(f));
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_EQ(terminal.cursorStyle, 1) << "the style is sent again after cnorm";

  TerminalCodes without = codes;
  // A terminal without a style string must not be sent one; " q" is how such a sequence ends.
  without.cursorStyle.clear();
  FrameWriter plain(without, false);
  EXPECT_EQ(plain.update(f).find(" q"), std::string::npos);
}

TEST(FrameWriter, ConsoleCursorShapes) {
  struct ShapeCase {
    bool mono;
    int start, end;
    bool visible;
    CursorShape shape;
  };
  const std::vector<ShapeCase> cases = {
      {false, 6, 7, true, CursorShape::NORMAL}, {false, 4, 7, true, CursorShape::INSERT},
      {false, 0, 7, true, CursorShape::INSERT}, {true, 11, 13, true, CursorShape::NORMAL},
      {true, 8, 13, true, CursorShape::INSERT}, {false, 0x20, 0, false, CursorShape::INSERT},
  };
  for (const auto& c : cases) {
    Memory memory;
    // The video bits of the equipment byte say which screen is fitted: 0x30 is monochrome, 0x20 is
    // colour with 80 columns. They are set before the Console is built on this memory.
    memory.setByte(BIOS_DATA_SEGMENT, EQUIPMENT_OFFSET, c.mono ? 0x30 : 0x20);
    Console console(memory);
    console.setCursorShape(c.start, c.end);
    console.locate(3, 9);
    console.setCell(3, 9, 'Q', 0x1E);
    const Frame f = Frame::fromConsole(console);
    EXPECT_EQ(f.cursorVisible, c.visible) << c.start << "-" << c.end;
    // A hidden cursor's shape is not compared, so the shape in the last case has no meaning.
    if (c.visible) {
      EXPECT_EQ(f.shape, c.shape) << c.start << "-" << c.end;
    }
    EXPECT_EQ(f.cursorRow, 3);
    EXPECT_EQ(f.cursorColumn, 9);
    EXPECT_EQ(f.at(3, 9), (Cell{'Q', 0x1E}));
  }
}

}  // namespace
}  // namespace zpa::terminal

namespace zpa::terminal {
namespace {

// What the terminal is sent for a glyph in each character set: the glyph
// itself where the set has it, the terminal's line drawing for frames where
// it lacks them, and a stand-in for the rest.
TEST(FrameWriter, GlyphsInEachCharacterSet) {
  const TerminalCodes xterm = TerminalCodes::xterm();
  TerminalCodes noLineDrawing = xterm;
  noLineDrawing.acsPairs.clear();
  // lineDrawing tells that the byte is meant for the terminal's line drawing set: there q is a
  // horizontal line, while without the flag it would be the letter.
  struct GlyphCase {
    Charset charset;
    const TerminalCodes* codes;
    std::uint8_t cp437;
    std::string bytes;
    bool lineDrawing;
  };
  const std::vector<GlyphCase> cases = {
      {Charset::UTF8, &xterm, 0xCD, "\xe2\x95\x90", false},  // ═
      {Charset::LATIN1, &xterm, 0x84, "\xe4", false},        // ä
      {Charset::LATIN1, &xterm, 0x15, "\xa7", false},        // §
      {Charset::LATIN1, &xterm, 0xFA, "\xb7", false},        // the ruler's dot: Latin-1's middle dot
      {Charset::LATIN1, &xterm, 0xCD, "q", true},            // ═ as the terminal's line
      {Charset::LATIN1, &xterm, 0xC9, "l", true},            // ╔
      {Charset::LATIN9, &xterm, 0x84, "\xe4", false},
      {Charset::ASCII, &xterm, 0x84, "?", false},
      {Charset::ASCII, &xterm, 0xFA, "~", true},  // the VT100's bullet
      {Charset::ASCII, &xterm, 0xB1, "a", true},  // ▒
      {Charset::ASCII, &noLineDrawing, 0xCD, "-", false},
      {Charset::ASCII, &noLineDrawing, 0xBA, "|", false},
      {Charset::ASCII, &noLineDrawing, 0xC9, "+", false},
      {Charset::ASCII, &noLineDrawing, 0xDB, "#", false},
      {Charset::ASCII, &noLineDrawing, 0xFA, ".", false},
      {Charset::ASCII, &xterm, 0x00, " ", false},
  };
  for (const auto& c : cases) {
    // The character set is passed in, so the result does not depend on the locale the test runs
    // under.
    const FrameWriter::Glyph g = FrameWriter::glyphFor(c.cp437, c.charset, *c.codes);
    EXPECT_EQ(g.bytes, c.bytes) << int(c.cp437) << " in set " << int(c.charset);
    EXPECT_EQ(g.lineDrawing, c.lineDrawing) << int(c.cp437) << " in set " << int(c.charset);
  }
}

}  // namespace
}  // namespace zpa::terminal
