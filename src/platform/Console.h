#pragma once
// The text console as the program's BASIC runtime offered it, over video
// memory: cursor position, visibility and shape, a current colour, printing
// at the cursor, clearing, reading and writing cells.

#include <cstdint>
#include <string_view>

#include "platform/Memory.h"
#include "platform/TextFormat.h"

namespace zpa {

inline constexpr int SCREEN_ROWS = 25;
// A screen row holds a text line.
inline constexpr int SCREEN_COLUMNS = TEXT_COLUMNS;

class Console {
 public:
  // The adapter is read from the BIOS equipment byte when the console is
  // created: bits 4 and 5 both set means monochrome (B000), else colour (B800).
  explicit Console(Memory& memory);

  std::uint16_t videoSegment() const { return segment_; }
  bool monochrome() const { return segment_ == MONO_SEGMENT; }

  // Rows 1-25, columns 1-80; values outside are clamped.
  void locate(int row, int column);
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  void showCursor(bool visible) { visible_ = visible; }
  bool cursorVisible() const { return visible_; }
  void setCursorShape(int start, int end) {
    shapeStart_ = start;
    shapeEnd_ = end;
  }
  int cursorStart() const { return shapeStart_; }
  int cursorEnd() const { return shapeEnd_; }

  // COLOR foreground, background: foreground 0-31 (+16 blinks), background 0-7.
  void color(int foreground, int background);
  std::uint8_t attribute() const { return attribute_; }
  void setAttribute(std::uint8_t attribute) { attribute_ = attribute; }

  // Writes CP437 bytes at the cursor in the current attribute. After column 80
  // the cursor goes to column 1 of the next row; on row 25 it stays on row 25
  // (no scrolling while printing).
  void print(std::string_view text);
  void putChar(std::uint8_t ch) { print(std::string_view(reinterpret_cast<const char*>(&ch), 1)); }
  // Line end: column 1 of the next row; from row 25 the screen scrolls up one row.
  void newLine();
  // Blanks the whole screen in the current attribute; cursor to row 1, column 1.
  void clearScreen();

  std::uint8_t charAt(int row, int column) const;
  std::uint8_t attrAt(int row, int column) const;
  void setCell(int row, int column, std::uint8_t ch, std::uint8_t attribute);
  void setAttrAt(int row, int column, std::uint8_t attribute);
  // Screen offset of a cell's character byte in the 4000-byte video buffer.
  static constexpr int cellOffset(int row, int column) {
    return SCREEN_ROW_BYTES * (row - 1) + 2 * (column - 1);
  }

  Memory& memory() { return memory_; }
  const Memory& memory() const { return memory_; }

 private:
  Memory& memory_;
  std::uint16_t segment_;
  int row_ = 1;
  int column_ = 1;
  bool visible_ = true;
  int shapeStart_ = 6;
  int shapeEnd_ = 7;
  std::uint8_t attribute_ = 0x07;
};

}  // namespace zpa
