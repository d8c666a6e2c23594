/*
 * Draws a text screen into an image and encodes it as PNG. screenCells copies the console into
 * plain cells, screenPng paints them one by one and then the cursor on top, and writeScreenPng
 * puts the bytes in a file. Each cell gets its background first; line, shade and block characters
 * are then drawn as rectangles reaching the cell's edges, so that neighbours join, and the rest
 * comes from a monospace font scaled to the cell width. CellPainter fills with whatever colour the
 * cairo context holds, so the colour has to be set before each fill.
 */
#include "host/replay/ScreenPicture.h"

#include <cairo.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string_view>

#include "codepage/Cp437.h"
#include "codepage/Utf8.h"
#include "host/printout/MonospaceFont.h"

namespace zpa::replay {

namespace {

constexpr int W = CELL_WIDTH_PX;
constexpr int H = CELL_HEIGHT_PX;
// The middle of the cell. A single stroke covers one pixel either side of it, from CX - 1 to CX +
// 1.
constexpr int CX = W / 2;
constexpr int CY = H / 2;
constexpr int GAP = 3;  // a double line's two strokes lie this far either side of the middle

struct Rgb {
  double r, g, b;
};

// The VGA's default palette for the sixteen text colours.
constexpr std::array<std::uint32_t, 16> PALETTE = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Takes the low four bits as the index and scales each channel to cairo's 0 to 1: 0xAA5500 becomes
// about 0.67, 0.33, 0.
Rgb colour(int index) {
  const std::uint32_t v = PALETTE[static_cast<std::size_t>(index & 0x0F)];
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

// The arms of a line character 0xB3-0xDA: up, down, left, right; 0 none, 1 single, 2 double.
constexpr std::string_view LINE_ARMS[] = {
    "1100", "1110", "1120", "2210", "0210", "0120", "2220", "2200", "0220", "2020",  // B3-BC
    "2010", "1020", "0110", "1001", "1011", "0111", "1101", "0011", "1111", "1102",  // BD-C6
    "2201", "2002", "0202", "2022", "0222", "2202", "0022", "2222", "1022", "2011",  // C7-D0
    "0122", "0211", "2001", "1002", "0102", "0201", "2211", "1122", "1010", "0101",  // D1-DA
};

// The order of the fields matches the digits of LINE_ARMS, since drawShape fills them by position.
struct Arms {
  int up, down, left, right;
};

// Takes coordinates relative to the cell's top left corner, x, y in the image. The context is
// borrowed and must outlive the painter.
class CellPainter {
 public:
  CellPainter(cairo_t* cr, int x, int y) : cr_(cr), x_(x), y_(y) {}

  void fill(int x0, int y0, int x1, int y1) {
    // An empty or reversed rectangle draws nothing.
    if (x1 <= x0 || y1 <= y0) return;
    cairo_rectangle(cr_, x_ + x0, y_ + y0, x1 - x0, y1 - y0);
    cairo_fill(cr_);
  }

  // A line character as strokes two pixels wide. Every arm runs from the
  // cell's edge to where it meets the others, so that corners, tees and
  // crossings of single and double lines close without gaps or overhangs.
  void lines(const Arms& a) {
    // Draws the left or right arm. kind is the arm's digit, opposite tells whether there is an arm
    // on the other side, and end is the arm's length measured from its own edge of the cell.
    const auto horizontal = [&](bool rightSide, int kind, bool opposite) {
      auto span = [&](int end, int y0, int y1) {
        if (rightSide) {
          fill(W - end, y0, W, y1);
        } else {
          fill(0, y0, end, y1);
        }
      };
      if (kind == 1) {
        int end = CX + 1;
        // A double vertical passes through and nothing lies beyond it, as in 0xB6 (2210): the arm
        // stops at the nearer stroke and leaves the space between the strokes open.
        if (!opposite && a.up == 2 && a.down == 2) {
          end = CX - GAP + 1;
        } else if (!opposite && (a.up == 2 || a.down == 2)) {
          // The double vertical goes one way only, as in 0xB7 (0210): the arm runs on to the
          // farther stroke and closes the corner. With an arm opposite, both keep CX + 1 and meet
          // in the middle.
          end = CX + GAP + 1;
        }
        span(end, CY - 1, CY + 1);
      } else if (kind == 2) {
        // The two strokes end separately, each according to the vertical on its own side. In 0xBC
        // (2020) the upper one stops at the nearer vertical stroke, CX - 2, as the inner corner,
        // and the lower one reaches the farther, CX + 4, as the outer. In 0xCE (2222) both stop at
        // CX - 2 and the centre stays open.
        const int top = a.up == 2 ? CX - GAP + 1 : a.down == 2 ? CX + GAP + 1 : CX + 1;
        const int bottom = a.down == 2 ? CX - GAP + 1 : a.up == 2 ? CX + GAP + 1 : CX + 1;
        span(top, CY - GAP - 1, CY - GAP + 1);
        span(bottom, CY + GAP - 1, CY + GAP + 1);
      }
    };
    // The same rules turned by a quarter: left and right decide how far the up or down arm
    // reaches, measured from the top or bottom edge.
    const auto vertical = [&](bool downSide, int kind, bool opposite) {
      auto span = [&](int end, int x0, int x1) {
        if (downSide) {
          fill(x0, H - end, x1, H);
        } else {
          fill(x0, 0, x1, end);
        }
      };
      if (kind == 1) {
        int end = CY + 1;
        if (!opposite && a.left == 2 && a.right == 2) {
          end = CY - GAP + 1;
        } else if (!opposite && (a.left == 2 || a.right == 2)) {
          end = CY + GAP + 1;
        }
        span(end, CX - 1, CX + 1);
      } else if (kind == 2) {
        // In 0xBB (0220) the left stroke comes up from below only to the lower horizontal stroke,
        // while the right one goes on to the upper and closes the outer corner.
        const int left = a.left == 2 ? CY - GAP + 1 : a.right == 2 ? CY + GAP + 1 : CY + 1;
        const int right = a.right == 2 ? CY - GAP + 1 : a.left == 2 ? CY + GAP + 1 : CY + 1;
        span(left, CX - GAP - 1, CX - GAP + 1);
        span(right, CX + GAP - 1, CX + GAP + 1);
      }
    };
    // An arm of kind 0 draws nothing, so all four can be called for every character.
    horizontal(false, a.left, a.right != 0);
    horizontal(true, a.right, a.left != 0);
    vertical(false, a.up, a.down != 0);
    vertical(true, a.down, a.up != 0);
  }

 private:
  cairo_t* cr_;
  int x_, y_;
};

// One deleter with an overload for each cairo type, so that the unique_ptrs in screenPng can share
// it.
struct CairoDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  void operator()(cairo_t* c) const { cairo_destroy(c); }
  void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};

// Cairo hands over the PNG in pieces; closure is the string they are appended to.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void setColour(cairo_t* cr, const Rgb& c) {
  cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// A shade character: the foreground over the background at this share.
void shade(cairo_t* cr, CellPainter& cell, const Rgb& fg, const Rgb& bg, double share) {
  // An even mix instead of a dot pattern: at share 0.25 a channel going from 0 in the background
  // to 1 in the foreground becomes 0.25.
  setColour(cr, {bg.r + (fg.r - bg.r) * share, bg.g + (fg.g - bg.g) * share, bg.b + (fg.b - bg.b) * share});
  cell.fill(0, 0, W, H);
}

// True when the character was drawn as a shape rather than from the font.
bool drawShape(cairo_t* cr, CellPainter& cell, std::uint8_t ch, const Rgb& fg, const Rgb& bg) {
  if (ch >= 0xB3 && ch <= 0xDA) {
    // 0xBC - 0xB3 = 9 picks "2020"; subtracting '0' turns its digits into the numbers 2, 0, 2, 0.
    const std::string_view arms = LINE_ARMS[ch - 0xB3];
    setColour(cr, fg);
    cell.lines({arms[0] - '0', arms[1] - '0', arms[2] - '0', arms[3] - '0'});
    return true;
  }
  switch (ch) {
    case 0xB0:
      shade(cr, cell, fg, bg, 0.25);
      return true;
    case 0xB1:
      shade(cr, cell, fg, bg, 0.5);
      return true;
    case 0xB2:
      shade(cr, cell, fg, bg, 0.75);
      return true;
    case 0xDB:
      setColour(cr, fg);
      cell.fill(0, 0, W, H);
      return true;
    case 0xDC:
      setColour(cr, fg);
      cell.fill(0, H / 2, W, H);
      return true;
    case 0xDD:
      setColour(cr, fg);
      cell.fill(0, 0, W / 2, H);
      return true;
    case 0xDE:
      setColour(cr, fg);
      cell.fill(W / 2, 0, W, H);
      return true;
    case 0xDF:
      setColour(cr, fg);
      cell.fill(0, 0, W, H / 2);
      return true;
    default:
      return false;
  }
}

}  // namespace

// The console counts rows and columns from 1, the arrays from 0 row by row: row 2, column 1 lands
// at index SCREEN_COLUMNS.
ScreenCells screenCells(const Console& console) {
  ScreenCells cells;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
      const auto i = static_cast<std::size_t>((r - 1) * SCREEN_COLUMNS + c - 1);
      cells.characters[i] = console.charAt(r, c);
      cells.attributes[i] = console.attrAt(r, c);
    }
  }
  cells.cursorRow = console.cursorRow();
  cells.cursorColumn = console.cursorColumn();
  cells.cursorVisible = console.cursorVisible();
  cells.cursorStart = console.cursorStart();
  cells.cursorEnd = console.cursorEnd();
  return cells;
}

std::string screenPng(const ScreenCells& cells) {
  std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, SCREEN_COLUMNS * W, SCREEN_ROWS * H));
  std::unique_ptr<cairo_t, CairoDeleter> context(cairo_create(surface.get()));
  std::unique_ptr<cairo_font_face_t, CairoDeleter> face(openMonospaceFace(false, false));
  cairo_t* cr = context.get();

  cairo_set_font_face(cr, face.get());
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  // Without this the advance measured at size 1 could be rounded to whole pixels, and the size
  // computed from it would be wrong.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);

  // The font size at which one character is as wide as a cell, and the
  // baseline that centres the font's height in the cell.
  cairo_set_font_size(cr, 1.0);
  cairo_text_extents_t unit{};
  cairo_text_extents(cr, "M", &unit);
  // An advance of 0.6 at size 1 gives a size of W / 0.6. If the font reports no advance, the cell
  // height serves as the measure.
  const double size = unit.x_advance > 0 ? W / unit.x_advance : H * 0.8;
  cairo_set_font_size(cr, size);
  cairo_font_extents_t font{};
  cairo_font_extents(cr, &font);
  const double baseline = (H - (font.ascent + font.descent)) / 2 + font.ascent;

  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
      const std::uint8_t ch = cells.characterAt(r, c);
      const std::uint8_t attr = cells.attributeAt(r, c);
      const Rgb fg = colour(attr & 0x0F);
      // Attribute 0x1E gives foreground 14 on background 1.
      const Rgb bg = colour((attr >> 4) & 0x07);  // bit 7 blinks: left still
      const int x = (c - 1) * W;
      const int y = (r - 1) * H;
      CellPainter cell(cr, x, y);
      // Set again for each cell because drawing text switches smoothing on; fills need sharp edges
      // to meet their neighbours without a seam.
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      setColour(cr, bg);
      cell.fill(0, 0, W, H);
      // Codes 0x00, 0x20 and 0xFF are blank, so the background is all they need.
      if (ch == 0x00 || ch == 0x20 || ch == 0xFF || drawShape(cr, cell, ch, fg, bg)) continue;
      std::string glyph;
      appendUtf8(glyph, cp437ToUnicode(ch));
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
      setColour(cr, fg);
      // Each character is placed from its own cell, so differences in advance do not add up along
      // a row.
      cairo_move_to(cr, x, y + baseline);
      cairo_show_text(cr, glyph.c_str());
    }
  }

  // A cursor that is hidden, off the screen or whose start lies after its end is not drawn.
  if (cells.cursorVisible && cells.cursorRow >= 1 && cells.cursorRow <= SCREEN_ROWS &&
      cells.cursorColumn >= 1 && cells.cursorColumn <= SCREEN_COLUMNS &&
      cells.cursorStart <= cells.cursorEnd && cells.cursorStart >= 0) {
    // Colour adapters count 8 scan lines a cell, the monochrome one 14.
    const int scanLines = cells.cursorEnd > 7 ? 14 : 8;
    const int top = cells.cursorStart * H / scanLines;
    const int bottom = std::min(H, (cells.cursorEnd + 1) * H / scanLines);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    setColour(cr, colour(cells.attributeAt(cells.cursorRow, cells.cursorColumn) & 0x0F));
    CellPainter cell(cr, (cells.cursorColumn - 1) * W, (cells.cursorRow - 1) * H);
    cell.fill(0, top, W, bottom);
  }

  // Pending drawing has to reach the surface before its pixels are read.
  cairo_surface_flush(surface.get());
  std::string png;
  cairo_surface_write_to_png_stream(surface.get(), appendBytes, &png);
  return png;
}

bool writeScreenPng(const ScreenCells& cells, const std::filesystem::path& path) {
  const std::string png = screenPng(cells);
  // Checked before the file is opened, so an existing picture is not emptied when there is nothing
  // to write.
  if (png.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  // Closing writes out what is still buffered, so the state is tested only afterwards; a failed
  // open or write shows there too.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace zpa::replay
