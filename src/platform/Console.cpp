/*
 * Keeps the text screen as pairs of character and attribute bytes in the video segment of the
 * Memory object. Printing, line ends and clearing write their cells through setCell, which drops
 * positions off the screen. The cursor follows another rule: locate clamps it, and the methods
 * that move it keep it within the same bounds, so text printed at the cursor lands on a real cell.
 */
#include "platform/Console.h"

#include <algorithm>

namespace zpa {

namespace {
bool inside(int row, int column) {
  return row >= 1 && row <= SCREEN_ROWS && column >= 1 && column <= SCREEN_COLUMNS;
}
}  // namespace

Console::Console(Memory& memory)
    : memory_(memory),
      segment_((memory.byte(BIOS_DATA_SEGMENT, EQUIPMENT_OFFSET) & 0x30) == 0x30 ? MONO_SEGMENT
                                                                                 : COLOUR_SEGMENT) {
  // The initialiser list has already set segment_, which monochrome() compares.
  if (monochrome()) {
    shapeStart_ = 11;
    shapeEnd_ = 13;
  }
}

void Console::locate(int row, int column) {
  row_ = std::clamp(row, 1, SCREEN_ROWS);
  column_ = std::clamp(column, 1, SCREEN_COLUMNS);
}

void Console::color(int foreground, int background) {
  // Foreground bit 4 moves up to bit 7, above the three background bits: color(30, 1) gives 0x10 |
  // 0x0E | 0x80 = 0x9E.
  attribute_ = static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15) |
                                         ((foreground & 16) != 0 ? 0x80 : 0));
}

void Console::print(std::string_view text) {
  for (char c : text) {
    setCell(row_, column_, static_cast<std::uint8_t>(c), attribute_);
    if (column_ < SCREEN_COLUMNS) {
      ++column_;
    } else {
      // Past column 80 the cursor wraps; on the last row it wraps onto the same row.
      column_ = 1;
      row_ = std::min(row_ + 1, SCREEN_ROWS);
    }
  }
}

void Console::newLine() {
  column_ = 1;
  if (row_ < SCREEN_ROWS) {
    ++row_;
    return;
  }
  constexpr int ROW_BYTES = 2 * SCREEN_COLUMNS;
  // Moves 160 * 24 = 3840 bytes, so row 2 lands on row 1; row 25 keeps its old text until the loop
  // blanks it.
  memory_.farMove(segment_, ROW_BYTES, segment_, 0, ROW_BYTES * (SCREEN_ROWS - 1));
  for (int c = 1; c <= SCREEN_COLUMNS; ++c) setCell(SCREEN_ROWS, c, ' ', attribute_);
}

void Console::clearScreen() {
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) setCell(r, c, ' ', attribute_);
  }
  row_ = 1;
  column_ = 1;
}

std::uint8_t Console::charAt(int row, int column) const {
  if (!inside(row, column)) return 0;
  return memory_.byte(segment_, static_cast<std::uint16_t>(cellOffset(row, column)));
}

std::uint8_t Console::attrAt(int row, int column) const {
  if (!inside(row, column)) return 0;
  return memory_.byte(segment_, static_cast<std::uint16_t>(cellOffset(row, column) + 1));
}

void Console::setCell(int row, int column, std::uint8_t ch, std::uint8_t attribute) {
  if (!inside(row, column)) return;
  const auto offset = static_cast<std::uint16_t>(cellOffset(row, column));
  memory_.setByte(segment_, offset, ch);
  memory_.setByte(segment_, static_cast<std::uint16_t>(offset + 1), attribute);
}

void Console::setAttrAt(int row, int column, std::uint8_t attribute) {
  if (!inside(row, column)) return;
  memory_.setByte(segment_, static_cast<std::uint16_t>(cellOffset(row, column) + 1), attribute);
}

}  // namespace zpa
