#pragma once
// Brings the terminal from what it shows to the program's screen: a copy of
// the terminal's cells is kept, and a frame sends only the cells that differ,
// with the cheapest cursor move and attribute change the terminal offers.

#include <array>
#include <cstdint>
#include <string>

#include "host/terminal/Charset.h"
#include "host/terminal/TerminalCodes.h"
#include "platform/Console.h"

namespace zpa::terminal {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(Cell, Cell) = default;
};

// The terminal's cursor styles: the program's normal cursor (a line at the
// bottom of the cell) and its insert cursor (a taller block).
enum class CursorShape { NORMAL, INSERT };

// What a frame is drawn from, wherever its cells lie: the video memory itself
// (nothing copied between a key and its echo) or a Frame.
struct FrameView {
  const std::uint8_t* bytes = nullptr;  // character and attribute byte of each cell in turn
  int cursorRow = 1;                    // 1-based
  int cursorColumn = 1;
  bool cursorVisible = true;
  CursorShape shape = CursorShape::NORMAL;

  Cell cell(std::size_t index) const { return Cell{bytes[2 * index], bytes[2 * index + 1]}; }
  // Video memory, cursor and cursor shape of the console.
  static FrameView ofConsole(const Console& console);
};

struct Frame {
  std::array<Cell, std::size_t{SCREEN_ROWS} * SCREEN_COLUMNS> cells{};
  int cursorRow = 1;  // 1-based
  int cursorColumn = 1;
  bool cursorVisible = true;
  CursorShape shape = CursorShape::NORMAL;

  Cell& at(int row, int column) {
    return cells[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1)];
  }
  const Cell& at(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1)];
  }
  FrameView view() const;
  // A copy of the console's screen (FrameView::ofConsole).
  static Frame fromConsole(const Console& console);
};

class FrameWriter {
 public:
  // charset: what the terminal takes. Glyphs it lacks are drawn with the
  // terminal's line-drawing set where that has them, else with a stand-in
  // (see glyphFor).
  FrameWriter(const TerminalCodes& codes, bool monochrome, Charset charset = Charset::UTF8);

  // The terminal shows something unknown (start, after a clear or a resize):
  // the next frame sends every cell, the attributes and the cursor state.
  void invalidate();
  // The bytes that make the terminal show frame; empty when it already does.
  std::string update(const FrameView& frame);
  std::string update(const Frame& frame) { return update(frame.view()); }

  // How a CP437 byte appears on the terminal: the bytes sent for it, whether
  // they are sent in the line-drawing set, and the character the terminal then
  // shows (the glyph itself, a similar line, or the stand-in: "-", "|" or "+"
  // for lines, "#" for shades and blocks, "." for dots, "?" for the rest).
  struct Glyph {
    std::string bytes;
    bool lineDrawing = false;
    char32_t shows = U' ';
  };
  static Glyph glyphFor(std::uint8_t cp437, Charset charset, const TerminalCodes& codes);
  const Glyph& glyph(std::uint8_t cp437) const { return glyphs_[cp437]; }

 private:
  struct Style {
    int fg = -1;  // terminal colour number; -1 the terminal's default
    int bg = -1;
    bool bold = false, blink = false, underline = false, reverse = false;
    friend bool operator==(const Style&, const Style&) = default;
  };
  Style styleFor(std::uint8_t attr) const;
  Cell shownCell(Cell cell) const;
  std::string attributeCode(const Style& target) const;
  const std::string& expanded(const std::string& capability, int first, int second = 0) const;

  // A parametrised move of terminfo. Where it has the ECMA-48 form
  // ESC [ Pn F (cup: ESC [ Pn ; Pn H), which nearly every terminal uses,
  // its length is counted and its bytes written here; any other form goes
  // through terminfo's expansion.
  struct Parametrised {
    const std::string* capability = nullptr;
    char final = 0;  // the ECMA-48 form's final byte; 0 for any other form
    int offset = 0;  // 1 where the parameters count from one (%i)
    bool twoParameters = false;
    bool available() const { return !capability->empty(); }
  };
  static Parametrised recognised(const std::string& capability);
  std::size_t codeLength(const Parametrised& code, int first, int second) const;
  void appendCode(std::string& out, const Parametrised& code, int first, int second) const;

  // A cursor move is weighed by length first and written once chosen. A step
  // is nothing, a code written count times, a parametrised code, or the cells
  // of a row from a column on written again.
  struct MoveStep {
    enum class Kind { NONE, REPEAT, CODE, CELLS };
    Kind kind = Kind::NONE;
    const std::string* repeated = nullptr;
    const Parametrised* code = nullptr;
    int count = 0, first = 0, second = 0;  // CELLS: count cells of row first from column second
    std::size_t length = 0;
  };
  struct Move {
    MoveStep first, second;
    std::size_t length = 0;
  };
  MoveStep codeStep(const Parametrised& code, int first, int second = 0) const;
  MoveStep verticalStep(int fromRow, int row) const;
  MoveStep horizontalStep(const FrameView& frame, int row, int fromColumn, int column, bool sameRow) const;
  Move planMove(const FrameView& frame, int row, int column) const;
  void appendStep(std::string& out, const FrameView& frame, const MoveStep& step) const;
  void appendMove(std::string& out, const FrameView& frame, const Move& move) const;

  const TerminalCodes& codes_;
  bool monochrome_;
  void appendGlyph(std::string& out, const Glyph& g);
  Parametrised cup_, hpa_, vpa_, cuf_, cub_, cuu_, cud_;

  std::array<Glyph, 256> glyphs_;
  bool anyLineDrawing_ = false;
  bool lineDrawingOn_ = false;
  bool lineDrawingKnown_ = false;
  std::array<Cell, std::size_t{SCREEN_ROWS} * SCREEN_COLUMNS> shown_{};
  bool shownKnown_ = false;
  int row_ = 1, column_ = 1;
  bool positionKnown_ = false;
  Style style_;
  int styledAttribute_ = -1;  // the attribute byte styled_ was made for
  Style styled_;
  bool styleKnown_ = false;
  bool visible_ = true;
  bool visibleKnown_ = false;
  CursorShape shape_ = CursorShape::NORMAL;
  bool shapeKnown_ = false;

  struct Expansion {
    const std::string* capability = nullptr;
    int first = 0, second = 0;
    std::string text;
  };
  mutable std::array<Expansion, 64> expansions_;
};

}  // namespace zpa::terminal
