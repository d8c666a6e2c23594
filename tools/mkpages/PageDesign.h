#pragma once
// A screen design as the designer writes it (see screens/README.md) and the
// 4000-byte screen image compiled from it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zpa::tools {

inline constexpr int ROWS = 25;
inline constexpr int COLUMNS = 80;
inline constexpr std::size_t PAGE_SIZE = std::size_t{2} * ROWS * COLUMNS;
inline constexpr std::uint8_t NORMAL_ATTRIBUTE = 0x07;

// The message line of the office program: kept blank on every page.
inline constexpr int MESSAGE_ROW = 21;
inline constexpr int MESSAGE_COLUMN = 12;
inline constexpr int MESSAGE_WIDTH = 66;

using ScreenImage = std::array<std::uint8_t, PAGE_SIZE>;

// Cells that the program writes into; the design must leave them blank in
// normal colours. Rows and columns are 1-based.
struct FreeArea {
  int row = 0;
  int column = 0;
  int length = 0;
  std::string note;
};

struct Diagnostic {
  int line = 0;    // line of the design file, 1-based; 0 when it concerns the whole file
  int column = 0;  // character column in that line, 1-based; 0 when it concerns the whole line
  std::string message;
};

struct CompiledPage {
  ScreenImage image{};
  std::vector<FreeArea> freeAreas;  // the declared ones and the message line
  std::vector<Diagnostic> errors;   // empty when the design is sound
};

// Character and attribute of a cell of a screen image.
std::uint8_t characterAt(const ScreenImage& image, int row, int column);
std::uint8_t attributeAt(const ScreenImage& image, int row, int column);

// The attribute byte of the text-mode colours foreground,background
// (foreground 16-31 blinks); -1 when the pair has no attribute byte.
int attributeOf(int foreground, int background);

// Compiles one design (UTF-8 text). Every error is reported, not just the first.
CompiledPage compilePage(std::string_view design);

}  // namespace zpa::tools
