#pragma once
// A sheet as the dot-matrix printer left it: characters at positions, each with
// the face and width it was printed in. Lengths are in the printer's unit,
// 1/360 inch, measured from the sheet's top left corner.

#include <cstdint>
#include <vector>

namespace zpa {

constexpr int UNITS_PER_INCH = 360;

enum class Paper { A4, LETTER };

struct PaperSize {
  int width;   // units
  int height;  // units
  double widthPoints;
  double heightPoints;
};

constexpr PaperSize paperSize(Paper paper) {
  // A4 is 210 × 297 mm; its unit sizes are rounded down so that nothing is laid
  // out past the edge.
  return paper == Paper::LETTER ? PaperSize{3060, 3960, 612.0, 792.0}
                                : PaperSize{2976, 4209, 595.2756, 841.8898};
}

// Style bits of a printed character.
namespace glyph_style {
constexpr std::uint8_t BOLD = 1;
constexpr std::uint8_t DOUBLE_STRIKE = 2;
constexpr std::uint8_t ITALIC = 4;
constexpr std::uint8_t UNDERLINE = 8;
constexpr std::uint8_t SUPERSCRIPT = 16;
constexpr std::uint8_t SUBSCRIPT = 32;
}  // namespace glyph_style

struct PrintedGlyph {
  std::int32_t x;       // left edge of the character cell
  std::int32_t y;       // top of the line the character stands on
  char32_t character;   // Unicode; blanks are kept so that the text reads back with its spacing
  std::uint16_t width;  // cell width: 36 at 10 cpi, 72 in double width, …
  std::uint8_t style;

  bool operator==(const PrintedGlyph&) const = default;
};

// The height of a line's character cell (1/6 inch) and where its baseline lies.
constexpr int CELL_HEIGHT = 60;
constexpr int BASELINE = 45;

struct PrintedPage {
  std::vector<PrintedGlyph> glyphs;  // in the order printed
};

}  // namespace zpa
