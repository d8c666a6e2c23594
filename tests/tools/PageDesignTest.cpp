/*
 * Checks the compiler of screen designs on texts built in memory, without touching a file.
 * design() wraps a few given rows into a complete design, compilePage() turns it into a page image
 * with a list of errors, and mentions() searches those errors for expected words. Good designs are
 * judged by single cells of the image, bad ones by the message they cause. The conversion of
 * colour pairs to attribute bytes is tested by itself at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PageDesign.h"

namespace zpa::tools {
namespace {

// A design of 25 rows: row 1 "Kopf" in colour h, the rest as given or blank.
std::string design(const std::string& header, std::vector<std::string> rows,
                   const std::string& attributes = "") {
  // Fills up with empty rows, but would also cut off a 26th one, so the test for too many rows has
  // to build its text by hand.
  rows.resize(25);
  std::string text = header + "%text\n";
  for (const std::string& row : rows) text += row + "\n";
  // Without attributes the whole %attr block is left out, not written empty.
  if (!attributes.empty()) text += "%attr\n" + attributes;
  return text + "%end\n";
}

// True as soon as one error contains the words. Further errors do no harm, so a case may cause
// more than one.
bool mentions(const CompiledPage& page, const std::string& words) {
  for (const Diagnostic& d : page.errors) {
    if (d.message.find(words) != std::string::npos) return true;
  }
  return false;
}

TEST(PageDesign, CompilesCharactersAndAttributes) {
  // Letters in the attribute rows colour the cell at the same place: hhhh covers columns 1 to 4 of
  // row 1, and b column 3 of row 2. Blanks there leave the normal attribute.
  const CompiledPage page = compilePage(
      design("# Kommentar\n%colour h 15,0\n%colour b 16,7\n", {"Kopf ä ╔═╗ §", "  x"}, "hhhh\n  b\n"));
  ASSERT_TRUE(page.errors.empty()) << page.errors.front().message;
  EXPECT_EQ(characterAt(page.image, 1, 1), 'K');
  // Columns count characters, not UTF-8 bytes: the two-byte ä takes column 6 alone, so the corner
  // stays in column 8.
  EXPECT_EQ(characterAt(page.image, 1, 6), 0x84);   // ä
  EXPECT_EQ(characterAt(page.image, 1, 8), 0xC9);   // ╔
  EXPECT_EQ(characterAt(page.image, 1, 12), 0x15);  // §
  EXPECT_EQ(attributeAt(page.image, 1, 4), 0x0F);
  EXPECT_EQ(attributeAt(page.image, 1, 5), NORMAL_ATTRIBUTE);
  EXPECT_EQ(attributeAt(page.image, 2, 3), 0xF0);
  // Short and missing rows are padded with spaces down to the last cell.
  EXPECT_EQ(characterAt(page.image, 25, 80), ' ');
  // The message line is always among the free areas.
  ASSERT_FALSE(page.freeAreas.empty());
  EXPECT_EQ(page.freeAreas.back().row, MESSAGE_ROW);
  EXPECT_EQ(page.freeAreas.back().column, MESSAGE_COLUMN);
  EXPECT_EQ(page.freeAreas.back().length, MESSAGE_WIDTH);
}

TEST(PageDesign, ReportsEveryMistake) {
  struct Case {
    const char* what;
    std::string text;
    std::string words;
  };
  std::vector<std::string> messageLineUsed(25);
  // Index 20 is row 21, and the 40 spaces put the text at column 41. In the same way fieldUsed
  // writes to row 18, column 39, the one cell its %free line reserves.
  messageLineUsed[20] = std::string(40, ' ') + "Text";
  std::vector<std::string> fieldUsed(25);
  fieldUsed[17] = std::string(38, ' ') + "x";
  const std::vector<Case> cases = {
      {"row too long", design("", {std::string(81, 'x')}), "longer than 80"},
      {"no text block", "%colour h 15,0\n", "no %text"},
      {"too few rows", "%text\nnur eine Zeile\n", "needs exactly 25"},
      {"undeclared letter", design("", {"x"}, "z\n"), "not declared"},
      {"character without a glyph", design("", {"€"}), "no code page 437 glyph"},
      {"tab character", design("", {"a\tb"}), "tab characters"},
      {"bad colour", design("%colour h 15\n", {"x"}), "FOREGROUND"},
      {"blink on a bright background", design("%colour h 16,9\n", {"x"}), "FOREGROUND"},
      {"letter declared twice", design("%colour h 15,0\n%colour h 0,7\n", {"x"}), "declared twice"},
      {"message line written", design("", messageLineUsed), "message line"},
      {"free field written", design("%free 18 39 1 Eingabefeld der Wahl\n", fieldUsed),
       "Eingabefeld der Wahl"},
      {"free area outside the screen", design("%free 18 80 2\n", {"x"}), "%free ROW COLUMN LENGTH"},
      {"unknown directive", design("%farbe h 15,0\n", {"x"}), "expected a comment"},
      {"text after the end", design("", {"x"}) + "noch etwas\n", "only comments may follow"},
  };
  for (const Case& c : cases) {
    const CompiledPage page = compilePage(c.text);
    EXPECT_FALSE(page.errors.empty()) << c.what;
    // The wording is checked as well, so that a design refused for some other reason does not
    // pass.
    EXPECT_TRUE(mentions(page, c.words)) << c.what;
  }
  std::string tooMany = "%text\n";
  for (int i = 0; i < 26; ++i) tooMany += "x\n";
  EXPECT_TRUE(mentions(compilePage(tooMany), "more than 25 rows"));
}

TEST(PageDesign, AttributeBytesOfColourPairs) {
  struct Case {
    int foreground, background, attribute;
  };
  // The background goes into the high half and a foreground from 16 up sets the top bit: 23,0
  // gives 0x80 + 7 = 0x87, and 16,7 gives 0x80 + 0x70 = 0xF0. -1 marks a refused pair.
  const std::vector<Case> cases = {{7, 0, 0x07},  {0, 7, 0x70}, {15, 0, 0x0F}, {23, 0, 0x87},
                                   {16, 7, 0xF0}, {1, 0, 0x01}, {14, 1, 0x1E}, {32, 0, -1},
                                   {7, 16, -1},   {-1, 0, -1},  {17, 8, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(attributeOf(c.foreground, c.background), c.attribute) << c.foreground << "," << c.background;
  }
}

}  // namespace
}  // namespace zpa::tools
