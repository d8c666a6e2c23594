// The text form of a snapshot: UTF-8 glyphs of every cell, and the attribute bytes in hex.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/replay/Snapshot.h"

namespace zpa::replay {
namespace {

// getline gives no extra line for a line end that closes the text, so the counts below are exact.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The console is built on the memory, which must therefore be declared first.
class SnapshotTest : public ::testing::Test {
 protected:
  Memory memory;
  Console console{memory};
};

TEST_F(SnapshotTest, ShowsEveryCellAsItsGlyph) {
  console.clearScreen();
  console.setCell(1, 1, 0x84, 0x1F);  // ä
  console.setCell(1, 2, 21, 0x07);    // §
  console.setCell(1, 3, 0, 0x07);     // the zero byte shows as a blank
  console.setCell(25, 80, 0xDB, 0x70);
  console.locate(3, 4);
  const auto lines = linesOf(snapshotText(console, 7, "", false));
  // One header and 25 rows, so screen row r is at lines[r].
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_EQ(lines[0], "=== snap 7 cursor 3,4 visible shape 6-7");
  // Two glyphs and 78 blanks make 80 cells; the zero byte in column 3 is one of those blanks.
  EXPECT_EQ(lines[1], "ä§" + std::string(78, ' '));
  EXPECT_EQ(lines[25], std::string(79, ' ') + "█");
}

TEST_F(SnapshotTest, AttributesFollowInHex) {
  console.clearScreen();
  console.setCell(1, 1, 'A', 0x1F);
  console.setCell(25, 80, 'Z', 0xF0);
  const auto lines = linesOf(snapshotText(console, 1, "with colours", true));
  // Header, 25 rows of glyphs, a separator and 25 rows of attributes. Attribute row r is at
  // lines[26 + r], with two hex digits for each cell, hence 160 characters.
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[0], "=== snap 1 with colours cursor 1,1 visible shape 6-7");
  EXPECT_EQ(lines[26], "--- attrs");
  std::string normal;
  for (int i = 0; i < 79; ++i) normal += "07";
  EXPECT_EQ(lines[27], "1F" + normal);
  for (std::size_t i = 27; i < 52; ++i) EXPECT_EQ(lines[i].size(), 160u);
  // The last four digits are columns 79 and 80: the untouched 07 and the F0 set above.
  EXPECT_EQ(lines[51].substr(156), "07F0");
}

}  // namespace
}  // namespace zpa::replay
