// The screen as a PNG picture: colours of the cells, the cursor, the line
// characters joined from cell to cell, the same bytes for the same screen,
// and a stored snapshot drawn the same as the screen it was taken from.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "codepage/Cp437.h"
#include "host/replay/ScreenPicture.h"
#include "host/replay/Snapshot.h"
#include "host/replay/SnapshotReader.h"

namespace zpa::replay {
namespace {

constexpr std::uint32_t BLACK = 0x000000;
constexpr std::uint32_t BLUE = 0x0000AA;
constexpr std::uint32_t GREY = 0xAAAAAA;
constexpr std::uint32_t BRIGHT_BLUE = 0x5555FF;
constexpr std::uint32_t BRIGHT_RED = 0xFF5555;
constexpr std::uint32_t YELLOW = 0xFFFF55;
constexpr std::uint32_t WHITE = 0xFFFFFF;

// The PNG decoded again, to read its pixels.
class Picture {
 public:
  explicit Picture(const std::string& png) : png_(png) {
    surface_.reset(cairo_image_surface_create_from_png_stream(&Picture::read, this));
  }
  int width() const { return cairo_image_surface_get_width(surface_.get()); }
  int height() const { return cairo_image_surface_get_height(surface_.get()); }
  std::uint32_t at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, data + y * stride + x * 4, 4);
    return pixel & 0xFFFFFF;
  }
  // A pixel of cell (row, column), x and y inside the cell.
  std::uint32_t cell(int row, int column, int x, int y) const {
    return at((column - 1) * CELL_WIDTH_PX + x, (row - 1) * CELL_HEIGHT_PX + y);
  }

 private:
  struct Destroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  static cairo_status_t read(void* closure, unsigned char* data, unsigned int length) {
    auto* self = static_cast<Picture*>(closure);
    if (self->offset_ + length > self->png_.size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, self->png_.data() + self->offset_, length);
    self->offset_ += length;
    return CAIRO_STATUS_SUCCESS;
  }
  std::string png_;
  std::size_t offset_ = 0;
  std::unique_ptr<cairo_surface_t, Destroy> surface_;
};

class ScreenPictureTest : public ::testing::Test {
 protected:
  Memory memory;
  Console console{memory};

  void SetUp() override {
    console.clearScreen();
    console.showCursor(false);
  }
  Picture picture() const { return Picture(screenPng(screenCells(console))); }
};

TEST_F(ScreenPictureTest, IsTheWholeScreenInTheTextColours) {
  console.setCell(1, 1, ' ', 0x1E);   // yellow on blue: the blue fills the cell
  console.setCell(2, 2, 0xDB, 0x0C);  // a full block in bright red
  console.setCell(3, 3, ' ', 0x9F);   // blinking: the background stays dark blue
  console.setCell(4, 4, 0xDF, 0x1F);  // upper half white, lower half the blue background
  console.setCell(5, 5, 'X', 0x1E);   // a letter: some of the cell in yellow, the corner blue
  const Picture p = picture();
  ASSERT_EQ(p.width(), 960);
  ASSERT_EQ(p.height(), 600);
  EXPECT_EQ(p.cell(1, 1, 0, 0), BLUE);
  EXPECT_EQ(p.cell(1, 1, 11, 23), BLUE);
  EXPECT_EQ(p.cell(1, 2, 0, 0), BLACK);
  EXPECT_EQ(p.cell(2, 2, 0, 0), BRIGHT_RED);
  EXPECT_EQ(p.cell(2, 2, 11, 23), BRIGHT_RED);
  EXPECT_EQ(p.cell(3, 3, 6, 12), BLUE);
  EXPECT_NE(p.cell(3, 3, 6, 12), BRIGHT_BLUE);
  EXPECT_EQ(p.cell(4, 4, 6, 2), WHITE);
  EXPECT_EQ(p.cell(4, 4, 6, 20), BLUE);
  EXPECT_EQ(p.cell(5, 5, 0, 0), BLUE);
  int yellow = 0;
  for (int y = 0; y < CELL_HEIGHT_PX; ++y)
    for (int x = 0; x < CELL_WIDTH_PX; ++x) yellow += p.cell(5, 5, x, y) == YELLOW ? 1 : 0;
  EXPECT_GT(yellow, 10) << "the letter is drawn in the foreground colour";
}

TEST_F(ScreenPictureTest, ShowsTheCursorInItsShapeWhenVisible) {
  console.setCell(10, 20, ' ', 0x07);
  console.locate(10, 20);
  console.setCursorShape(6, 7);
  EXPECT_EQ(picture().cell(10, 20, 6, 5), BLACK) << "hidden";
  console.showCursor(true);
  const Picture low = picture();
  EXPECT_EQ(low.cell(10, 20, 6, 5), BLACK) << "above the two bottom scan lines";
  EXPECT_EQ(low.cell(10, 20, 0, 23), GREY);
  EXPECT_EQ(low.cell(10, 20, 11, 18), GREY);
  console.setCursorShape(0, 7);
  EXPECT_EQ(picture().cell(10, 20, 6, 0), GREY) << "a block cursor fills the cell";
}

// Lines of box characters meet at the cells' edges, in the middle of the
// cell for single lines and three pixels either side of it for double ones.
TEST_F(ScreenPictureTest, JoinsLineCharactersFromCellToCell) {
  // ╔══╗ over ║  ║ over ┌──┐ over │  │
  const std::uint8_t frame[4][4] = {
      {0xC9, 0xCD, 0xCD, 0xBB}, {0xBA, ' ', ' ', 0xBA}, {0xDA, 0xC4, 0xC4, 0xBF}, {0xB3, ' ', ' ', 0xB3}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) console.setCell(5 + r, 10 + c, frame[r][c], 0x0F);
  const Picture p = picture();
  const int mid = CELL_WIDTH_PX / 2;
  const int midY = CELL_HEIGHT_PX / 2;
  for (int c = 10; c <= 12; ++c) {
    // Across each boundary between cells of a horizontal run: both strokes of
    // the double line, and the single line.
    EXPECT_EQ(p.cell(5, c, CELL_WIDTH_PX - 1, midY - 3), WHITE) << c;
    EXPECT_EQ(p.cell(5, c + 1, 0, midY + 3), WHITE) << c;
    EXPECT_EQ(p.cell(5, c, CELL_WIDTH_PX - 1, midY), BLACK) << "between the strokes " << c;
    EXPECT_EQ(p.cell(7, c, CELL_WIDTH_PX - 1, midY), WHITE) << c;
    EXPECT_EQ(p.cell(7, c + 1, 0, midY), WHITE) << c;
  }
  // Down the sides: ╔ into ║, ┌ into │.
  EXPECT_EQ(p.cell(5, 10, mid - 3, CELL_HEIGHT_PX - 1), WHITE);
  EXPECT_EQ(p.cell(6, 10, mid + 3, 0), WHITE);
  EXPECT_EQ(p.cell(6, 13, mid - 3, CELL_HEIGHT_PX - 1), WHITE);
  EXPECT_EQ(p.cell(7, 13, mid, CELL_HEIGHT_PX - 1), WHITE);
  EXPECT_EQ(p.cell(8, 13, mid, 0), WHITE);
  // The double corner is closed at its outer stroke and open inside; nothing
  // of a corner stands out beyond it.
  EXPECT_EQ(p.cell(5, 10, mid - 3, midY - 3), WHITE);
  EXPECT_EQ(p.cell(5, 10, mid + 3, midY + 3), WHITE);
  EXPECT_EQ(p.cell(5, 10, mid, midY), BLACK);
  EXPECT_EQ(p.cell(5, 10, 0, midY - 3), BLACK);
  EXPECT_EQ(p.cell(5, 10, mid - 3, 0), BLACK);
  EXPECT_EQ(p.cell(7, 10, 0, midY), BLACK);
  EXPECT_EQ(p.cell(7, 10, mid, 0), BLACK);
}

TEST_F(ScreenPictureTest, SameScreenGivesTheSameBytesAlsoFromItsSnapshot) {
  console.color(14, 1);
  console.locate(3, 5);
  console.print(cp437("Grüße ╔═╗ ░▒▓ █▄▌▐▀ ☺"));
  console.setCell(12, 40, 'B', 0xCE);
  console.setCursorShape(4, 7);
  console.showCursor(true);
  const std::string first = screenPng(screenCells(console));
  ASSERT_GT(first.size(), 8u);
  EXPECT_EQ(first.substr(1, 3), "PNG");
  EXPECT_EQ(screenPng(screenCells(console)), first);

  const SnapshotRead stored = readSnapshot("! beep\n" + snapshotText(console, 4, "ein Bild", true));
  ASSERT_TRUE(stored.cells) << stored.error;
  EXPECT_EQ(screenPng(*stored.cells), first);

  console.setCell(25, 80, '.', 0x07);
  EXPECT_NE(screenPng(screenCells(console)), first);
}

TEST(SnapshotReader, RefusesWhatIsNotAWholeSnapshotWithAttributes) {
  Memory memory;
  Console console{memory};
  console.clearScreen();
  const std::string plain = snapshotText(console, 1, "", false);
  const std::string full = snapshotText(console, 1, "", true);
  std::string badHex = full;
  badHex[badHex.size() - 2] = 'x';
  std::string shortRow = full;
  shortRow.erase(full.find('\n') + 1, 1);
  struct Case {
    std::string text;
    const char* messagePart;
  };
  for (const auto& c : {Case{"", "no snapshot"}, Case{plain, "--attrs"}, Case{badHex, "160 hex digits"},
                        Case{shortRow, "80 characters"}, Case{"=== snap 1 no cursor\n", "cursor state"}}) {
    const SnapshotRead r = readSnapshot(c.text);
    EXPECT_FALSE(r.cells) << c.messagePart;
    EXPECT_NE(r.error.find(c.messagePart), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace zpa::replay
