// The screen images as the build compiles them from screens/, and mkpages itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageFile.h"
#include "PageDesign.h"
#include "ToolTestSupport.h"
#include "codepage/Cp437.h"

namespace zpa::tools {
namespace {

using test::quoted;
using test::readBytes;
using test::run;

// The images are read from the build directory, so they must have been compiled there before these
// tests run.
const std::filesystem::path SCREENS = std::filesystem::path(ZPA_BUILD_DIR) / "screens";

// A stretch of cells within one row; row and column count from 1, so {5, 28, 10} covers columns 28
// to 37 of row 5.
struct Area {
  int row, column, length;
};

// Holds a whole image file in memory and finds cells by arithmetic: a header, then the pages back
// to back, each cell a character byte followed by its attribute byte. Pages count from 0, rows and
// columns from 1.
class Image {
 public:
  explicit Image(const std::string& name) : bytes_(readBytes(SCREENS / name)) {}
  const std::string& bytes() const { return bytes_; }
  // The division drops an incomplete last page; a file of 28007 bytes gives 7 pages, numbered 0 to
  // 6.
  int pages() const { return static_cast<int>((bytes_.size() - IMAGE_HEADER_SIZE) / PAGE_SIZE); }
  std::uint8_t character(int page, int row, int column) const { return byte(page, row, column, 0); }
  std::uint8_t attribute(int page, int row, int column) const { return byte(page, row, column, 1); }
  // Each cell becomes exactly one char32_t, so column c stands at index c - 1 and callers can cut
  // out columns with substr.
  std::u32string row(int page, int r) const {
    std::u32string text;
    for (int c = 1; c <= COLUMNS; ++c) text.push_back(cp437ToUnicode(character(page, r, c)));
    return text;
  }
  // The line break after each row keeps a search from matching words that run from the end of one
  // row into the next.
  std::u32string text(int page) const {
    std::u32string all;
    for (int r = 1; r <= ROWS; ++r) all += row(page, r) + U"\n";
    return all;
  }
  // A blank in another attribute counts as occupied, and so does any character other than 32 that
  // merely looks empty.
  bool blank(int page, const Area& area) const {
    for (int c = area.column; c < area.column + area.length; ++c) {
      if (character(page, area.row, c) != ' ' || attribute(page, area.row, c) != NORMAL_ATTRIBUTE)
        return false;
    }
    return true;
  }
  std::string page(int n) const {
    return bytes_.substr(IMAGE_HEADER_SIZE + static_cast<std::size_t>(n) * PAGE_SIZE, PAGE_SIZE);
  }

 private:
  // Page 3, row 18, column 39, character: 7 + 3 * 4000 + 160 * 17 + 2 * 38 + 0 = 14803. at()
  // throws beyond the end of the file, but a column above 80 would quietly read from the next row.
  std::uint8_t byte(int page, int row, int column, int which) const {
    const std::size_t at = IMAGE_HEADER_SIZE + static_cast<std::size_t>(page) * PAGE_SIZE +
                           static_cast<std::size_t>(160 * (row - 1) + 2 * (column - 1) + which);
    return static_cast<std::uint8_t>(bytes_.at(at));
  }
  std::string bytes_;
};

// The low byte comes first: 0xA0, 0x0F gives 4000. Without the casts to std::uint8_t a signed char
// such as 0xA0 would be sign-extended and spoil the high byte. The file must have at least 7
// bytes.
std::uint16_t lengthWord(const std::string& bytes) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[5]) |
                                    (static_cast<std::uint8_t>(bytes[6]) << 8));
}

bool contains(const std::u32string& text, const std::u32string& words) {
  return text.find(words) != std::u32string::npos;
}

TEST(ImageFiles, HeadersAndSizes) {
  const Image start("START.ZPA");
  const Image mem("MEM.ZPA");
  EXPECT_EQ(static_cast<std::uint8_t>(start.bytes()[0]), IMAGE_FILE_MARK);
  EXPECT_EQ(static_cast<std::uint8_t>(mem.bytes()[0]), IMAGE_FILE_MARK);
  // The length word counts the pages without the header, hence 4000 in a file of 4007 bytes.
  EXPECT_EQ(lengthWord(start.bytes()), 4000);
  EXPECT_EQ(lengthWord(mem.bytes()), 28000);
  EXPECT_EQ(start.bytes().size(), 4007u);
  EXPECT_EQ(mem.bytes().size(), 28007u);
  // MEM.ZPA is loaded over START.ZPA while the start screen stays on the display.
  EXPECT_EQ(mem.page(0), start.page(0));
}

TEST(ImageFiles, MessageLineIsFreeOnEveryPage) {
  for (const char* name : {"START.ZPA", "MEM.ZPA"}) {
    const Image image(name);
    for (int page = 0; page < image.pages(); ++page) {
      EXPECT_TRUE(image.blank(page, {MESSAGE_ROW, MESSAGE_COLUMN, MESSAGE_WIDTH}))
          << name << " page " << page;
    }
  }
}

TEST(ImageFiles, MainMenuOnTheStartScreenAndPage3) {
  const Image start("START.ZPA");
  const Image mem("MEM.ZPA");
  // The pairs hold pointers, so the loaded images are not copied.
  for (const auto& [image, page] : {std::pair{&start, 0}, std::pair{&mem, 3}}) {
    const std::u32string text = image->text(page);
    for (const std::u32string choice :
         {U"1   Adressen", U"2   Artikel", U"3   Texte", U"4   Konfiguration", U"0   Ende"}) {
      EXPECT_TRUE(contains(text, choice)) << "page " << page;
    }
    // The answer field is the single cell at column 39; substr(26, 12) below takes columns 27 to
    // 38, which end right before it.
    EXPECT_TRUE(image->blank(page, {18, 39, 1})) << "page " << page;
    // The field has its prompt just to the left.
    EXPECT_TRUE(contains(image->row(page, 18).substr(26, 12), U"Ihre Wahl:")) << "page " << page;
  }
}

TEST(ImageFiles, FormsLeaveTheirFieldsFreeWithLabelsBeside) {
  const Image mem("MEM.ZPA");
  struct Form {
    int page;
    std::vector<Area> fields;
    std::vector<Area> programAreas;  // file name and record number
    // When false, the check for a label to the left of each field is skipped, as for page 6.
    bool labelsLeft;
  };
  const std::vector<Form> forms = {
      {5,
       {{5, 28, 10},
        {6, 28, 20},
        {7, 28, 20},
        {8, 28, 30},
        {9, 28, 30},
        {10, 28, 2},
        {11, 28, 4},
        {12, 28, 24},
        {14, 28, 40},
        {16, 28, 14},
        {18, 28, 31},
        {19, 28, 31}},
       {{2, 66, 13}, {4, 2, 5}},
       true},
      {4,
       {{5, 28, 8},
        {6, 28, 38},
        {7, 28, 13},
        {8, 28, 8},
        {9, 28, 8},
        {11, 28, 29},
        {12, 28, 9},
        {13, 28, 15},
        {14, 28, 8},
        {15, 28, 8},
        {17, 28, 37},
        {18, 28, 37},
        {19, 28, 37}},
       {{2, 66, 13}, {4, 2, 5}},
       true},
      {6, {{14, 31, 5}, {18, 5, 72}}, {{2, 66, 13}, {14, 70, 5}}, false},
  };
  for (const Form& form : forms) {
    for (const Area& field : form.fields) {
      EXPECT_TRUE(mem.blank(form.page, field)) << "page " << form.page << " row " << field.row;
      // Fields from row 17 down are exempt from the label check, though they must still be blank.
      if (form.labelsLeft && field.row < 17) {
        // Columns 3 to 26: this stops short of the fields at column 28, and anything in columns 1
        // and 2 does not pass for a label.
        const std::u32string label = mem.row(form.page, field.row).substr(2, 24);
        EXPECT_NE(label.find_first_not_of(U' '), std::u32string::npos)
            << "page " << form.page << " row " << field.row << " has no label";
      }
    }
    for (const Area& area : form.programAreas) {
      EXPECT_TRUE(mem.blank(form.page, area)) << "page " << form.page << " row " << area.row;
    }
  }
  EXPECT_TRUE(contains(mem.text(5), U"Postleitzahl"));
  EXPECT_TRUE(contains(mem.text(4), U"Verkaufspreis"));
  EXPECT_TRUE(contains(mem.text(6), U"Name des Bausteins"));
}

TEST(ImageFiles, HelpPageNamesTheEditorKeys) {
  // text() returns its own string, so the result outlives the temporary Image.
  const std::u32string help = Image("MEM.ZPA").text(1);
  // The blank after "F1" keeps "F10" from being taken for it.
  for (const std::u32string key : {U"F1 ", U"F5 ", U"F9 ", U"F10", U"Alt+F2", U"Alt+F5", U"Alt+F10", U"Einfg",
                                   U"Strg+Ende", U"Alt+S", U"Alt+M", U"Alt+D", U"Tab"}) {
    EXPECT_TRUE(contains(help, key));
  }
}

TEST(ImageFileFormat, HeaderWordsAndTheLengthLimit) {
  std::vector<ScreenImage> pages(2);
  // Marks the first byte of the second page, to show below that it follows the first without a
  // gap.
  pages[1][0] = 'x';
  const auto bytes = imageFile(pages, 0xB800, 0x0102);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->size(), IMAGE_HEADER_SIZE + 2 * PAGE_SIZE);
  // Both arguments and the length are stored low byte first; 0x40, 0x1F is 8000, two pages of 4000
  // bytes.
  EXPECT_EQ((std::vector<std::uint8_t>(bytes->begin(), bytes->begin() + 7)),
            (std::vector<std::uint8_t>{0xFD, 0x00, 0xB8, 0x02, 0x01, 0x40, 0x1F}));
  EXPECT_EQ((*bytes)[IMAGE_HEADER_SIZE + PAGE_SIZE], 'x');
  // 17 pages make 68000 bytes, more than the 16-bit length word can hold (65535); 16 pages, 64000
  // bytes, would still fit it.
  EXPECT_FALSE(imageFile(std::vector<ScreenImage>(17), 0, 0));
  EXPECT_FALSE(imageFile({}, 0, 0));
}

TEST(Mkpages, CompilesGoodDesignsAndRefusesBadOnes) {
  test::TemporaryFolder folder;
  const std::filesystem::path good = folder.path() / "gut.txt";
  const std::filesystem::path bad = folder.path() / "schlecht.txt";
  std::string design = "%text\n";
  // One line for each of the 25 screen rows; the bad design has a single line and is refused for
  // it.
  for (int r = 0; r < 25; ++r) design += "Zeile\n";
  test::writeBytes(good, design);
  test::writeBytes(bad, "%text\nzu kurz\n");
  const std::string mkpages = quoted(ZPA_MKPAGES);
  const std::filesystem::path out = folder.path() / "OUT.ZPA";

  EXPECT_EQ(run(mkpages + " -o " + quoted(out) + " " + quoted(good) + " " + quoted(good)), 0);
  EXPECT_EQ(readBytes(out).size(), IMAGE_HEADER_SIZE + 2 * PAGE_SIZE);
  // The output of the good run must go first, or the check that a refused run leaves no file would
  // find this one.
  std::filesystem::remove(out);
  // The good design comes before the bad one, so a page that compiles must not leave a partial
  // output behind.
  EXPECT_NE(run(mkpages + " -o " + quoted(out) + " " + quoted(good) + " " + quoted(bad)), 0);
  EXPECT_FALSE(std::filesystem::exists(out));
  EXPECT_NE(run(mkpages + " -o " + quoted(out) + " " + quoted(folder.path() / "fehlt.txt")), 0);
  EXPECT_EQ(run(mkpages + " --help"), 0);
  // Mistakes on the command line end with status 2, whereas for refused designs any status but 0
  // will do. The segment 70000 does not fit a 16-bit word.
  EXPECT_EQ(run(mkpages), 2);
  EXPECT_EQ(run(mkpages + " --segment 70000 -o " + quoted(out) + " " + quoted(good)), 2);
}

}  // namespace
}  // namespace zpa::tools
