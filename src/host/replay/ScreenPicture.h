#pragma once
// The text screen as a picture, the way a VGA shows it: 80 x 25 cells of
// 12 x 24 pixels (960 x 600), the sixteen text colours, the cursor, and code
// page 437 with its line and block characters drawn as shapes so that lines
// join from cell to cell. The other characters come from DejaVu Sans Mono
// through fontconfig.
//
// Blinking is left still: a character with the blink bit is drawn in its
// visible phase on the dark background (bit 7 of the attribute is not taken
// as a bright background). The picture is always drawn with the colour
// palette, also for a monochrome run. The PNG carries no time or name, so the
// same screen with the same font gives the same bytes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/Console.h"

namespace zpa::replay {

inline constexpr int CELL_WIDTH_PX = 12;
inline constexpr int CELL_HEIGHT_PX = 24;

// What a picture is drawn from: characters and attributes row by row, and the cursor.
struct ScreenCells {
  std::array<std::uint8_t, std::size_t{SCREEN_ROWS} * SCREEN_COLUMNS> characters{};
  std::array<std::uint8_t, std::size_t{SCREEN_ROWS} * SCREEN_COLUMNS> attributes{};
  int cursorRow = 1, cursorColumn = 1;  // 1-based
  bool cursorVisible = false;
  int cursorStart = 6, cursorEnd = 7;  // scan lines, of 8 (colour) or 14 (monochrome) per cell

  std::uint8_t characterAt(int row, int column) const {
    return characters[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1)];
  }
  std::uint8_t attributeAt(int row, int column) const {
    return attributes[static_cast<std::size_t>((row - 1) * SCREEN_COLUMNS + column - 1)];
  }
};

ScreenCells screenCells(const Console& console);

// The picture as PNG bytes.
std::string screenPng(const ScreenCells& cells);

// Writes the PNG to path (replacing it); false when the file cannot be written.
bool writeScreenPng(const ScreenCells& cells, const std::filesystem::path& path);

}  // namespace zpa::replay
