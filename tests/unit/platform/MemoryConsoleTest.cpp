/*
 * Checks the emulated PC's memory, its start-up state and its text console against real-mode
 * rules. Memory is addressed by segment and offset, Machine fills in BIOS and loader words when it
 * is built, and Console keeps its screen in that same memory as pairs of character and attribute
 * bytes. The console tests therefore look at results both through charAt and attrAt and through
 * raw bytes in the video segment. Rows count from 1 to 25 and columns from 1 to 80.
 */
#include <gtest/gtest.h>

#include "TestHost.h"
#include "platform/Console.h"
#include "platform/Machine.h"
#include "platform/Memory.h"

namespace zpa {
namespace {

TEST(Memory, WordsAreLittleEndianAndWrapInTheirSegment) {
  Memory m;
  m.setWord(0x1234, 0x0010, 0xBEEF);
  EXPECT_EQ(m.byte(0x1234, 0x0010), 0xEF);
  EXPECT_EQ(m.byte(0x1235, 0x0001), 0xBE);  // the same linear address, another segment
  // The low byte goes to offset 0xFFFF and the high byte back to offset 0 of segment 0x2000, not
  // on to linear 0x30000.
  m.setWord(0x2000, 0xFFFF, 0x1122);
  EXPECT_EQ(m.byte(0x2000, 0xFFFF), 0x22);
  EXPECT_EQ(m.byte(0x2000, 0x0000), 0x11);
  EXPECT_EQ(m.word(0x2000, 0xFFFF), 0x1122);
  EXPECT_EQ(Memory::linear(0xFFFF, 0x0010), 0u);  // past 1 MiB wraps to 0
}

TEST(Memory, FarMoveCopiesAscendingByteByByte) {
  Memory m;
  for (int i = 0; i < 4; ++i)
    m.setByte(0x3000, static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(i + 1));
  // Overlapping forward move: ascending order smears the first byte.
  m.farMove(0x3000, 0, 0x3000, 1, 3);
  // Bytes 1 2 3 4 become 1 1 1 1, since each step reads the cell that the step before has just
  // written.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m.byte(0x3000, static_cast<std::uint16_t>(i)), 1) << i;

  m.setByte(0x4000, 0xFFFF, 0xAA);
  m.setByte(0x4000, 0x0000, 0xBB);
  m.farMove(0x4000, 0xFFFF, 0x5000, 0xFFFF, 2);
  EXPECT_EQ(m.byte(0x5000, 0xFFFF), 0xAA);
  EXPECT_EQ(m.byte(0x5000, 0x0000), 0xBB);
  EXPECT_EQ(m.byte(0x5001, 0x0000), 0x00);  // not carried into the next segment
}

TEST(Machine, EquipmentByteAdapterAndLoader) {
  test::TestHost host;
  test::TempDir dir;
  Machine colour(host, {dir.path, false, true, 1990, 1, 1});
  // Bits 4 and 5 tell the display type: 0x20 is 80-column colour, 0x30 is monochrome.
  EXPECT_EQ(colour.memory.byte(BIOS_DATA_SEGMENT, EQUIPMENT_OFFSET) & 0x30, 0x20);
  EXPECT_EQ(colour.console.videoSegment(), COLOUR_SEGMENT);
  EXPECT_FALSE(colour.console.monochrome());
  EXPECT_EQ(colour.console.cursorStart(), 6);
  EXPECT_EQ(colour.console.cursorEnd(), 7);
  EXPECT_EQ(colour.memory.word(0, 0x180), LOADER_MARK);
  EXPECT_EQ(colour.memory.word(0, 0x182), PAGE_STORE_SEGMENT);
  EXPECT_GE(LOADER_MARK, LOADER_THRESHOLD);
  // The page-store block stays clear of video memory.
  EXPECT_LE(Memory::linear(PAGE_STORE_SEGMENT, 0) + PAGE_STORE_BYTES, Memory::linear(MONO_SEGMENT, 0));

  // Both flags are the other way round here: the first picks the adapter, the second decides
  // whether the two words at 0:0x180 are filled in.
  Machine mono(host, {dir.path, true, false, 1990, 1, 1});
  EXPECT_EQ(mono.memory.byte(BIOS_DATA_SEGMENT, EQUIPMENT_OFFSET) & 0x30, 0x30);
  EXPECT_EQ(mono.console.videoSegment(), MONO_SEGMENT);
  EXPECT_EQ(mono.console.cursorStart(), 11);
  EXPECT_EQ(mono.console.cursorEnd(), 13);
  EXPECT_EQ(mono.memory.word(0, 0x180), 0);
  EXPECT_EQ(mono.memory.word(0, 0x182), 0);
  // The screen starts blank in the normal attribute.
  EXPECT_EQ(mono.console.charAt(25, 80), ' ');
  EXPECT_EQ(mono.console.attrAt(1, 1), 0x07);
}

// The members must stay in this order: pc is built from host and dir, and con refers into pc.
class ConsoleTest : public ::testing::Test {
 protected:
  test::TestHost host;
  test::TempDir dir;
  Machine pc{host, {dir.path, false, true, 1990, 1, 1}};
  Console& con = pc.console;
};

// Bits 4 to 6 take the background AND 7, the low four bits take the foreground, and bit 7 is set
// for foregrounds from 16 up. So 23,0 gives 0x80 + 7 = 0x87, and 4,9 gives 0x14 because 9 AND 7 is
// 1.
TEST_F(ConsoleTest, ColorAttributes) {
  struct Case {
    int fg, bg;
    std::uint8_t attribute;
  } cases[] = {{7, 0, 0x07}, {0, 7, 0x70}, {15, 0, 0x0F}, {23, 0, 0x87}, {31, 7, 0xFF}, {4, 9, 0x14}};
  for (const auto& c : cases) {
    con.color(c.fg, c.bg);
    EXPECT_EQ(con.attribute(), c.attribute) << c.fg << "," << c.bg;
  }
}

TEST_F(ConsoleTest, PrintWritesVideoMemoryAndWrapsWithoutScrolling) {
  con.color(0, 7);
  con.locate(3, 79);
  con.print("abc");
  EXPECT_EQ(pc.memory.byte(COLOUR_SEGMENT, Console::cellOffset(3, 79)), 'a');
  EXPECT_EQ(pc.memory.byte(COLOUR_SEGMENT, Console::cellOffset(3, 79) + 1), 0x70);
  EXPECT_EQ(con.charAt(3, 80), 'b');
  EXPECT_EQ(con.charAt(4, 1), 'c');
  EXPECT_EQ(con.cursorRow(), 4);
  EXPECT_EQ(con.cursorColumn(), 2);

  con.locate(25, 1);
  con.print("top");
  // The x fills the last cell, and the y then overwrites the t of "top".
  con.locate(25, 80);
  con.print("xy");
  EXPECT_EQ(con.charAt(25, 80), 'x');
  EXPECT_EQ(con.charAt(25, 1), 'y');  // wrapped onto row 25 itself
  EXPECT_EQ(con.charAt(4, 1), 'c');   // nothing scrolled
  EXPECT_EQ(con.cursorRow(), 25);
}

TEST_F(ConsoleTest, NewLineScrollsOnlyFromTheLastRow) {
  con.locate(1, 5);
  con.print("first");
  con.locate(25, 1);
  con.print("last");
  con.newLine();
  EXPECT_EQ(con.cursorRow(), 25);
  EXPECT_EQ(con.cursorColumn(), 1);
  EXPECT_EQ(test::screenText(con, 24, 1, 4), "last");
  // The old row 1 is gone with its text; the blank row 2 has moved up into its place.
  EXPECT_EQ(test::screenText(con, 1, 5, 9), "     ");
  EXPECT_EQ(test::screenRow(con, 25), std::string(80, ' '));
  con.locate(10, 10);
  con.newLine();
  EXPECT_EQ(con.cursorRow(), 11);
  EXPECT_EQ(con.cursorColumn(), 1);
}

TEST_F(ConsoleTest, ClearScreenUsesCurrentAttributeAndHomesCursor) {
  con.locate(7, 7);
  con.color(14, 1);
  con.clearScreen();
  EXPECT_EQ(con.cursorRow(), 1);
  EXPECT_EQ(con.cursorColumn(), 1);
  for (int r : {1, 13, 25}) {
    for (int c : {1, 40, 80}) {
      EXPECT_EQ(con.charAt(r, c), ' ');
      EXPECT_EQ(con.attrAt(r, c), 0x1E);
    }
  }
}

TEST_F(ConsoleTest, CoordinatesOutsideTheScreen) {
  con.locate(0, 99);
  EXPECT_EQ(con.cursorRow(), 1);
  EXPECT_EQ(con.cursorColumn(), 80);
  con.locate(30, -4);
  EXPECT_EQ(con.cursorRow(), 25);
  EXPECT_EQ(con.cursorColumn(), 1);
  // Cells outside are ignored on writing and read as 0; neighbouring memory stays.
  con.setCell(26, 1, 'X', 0x4F);
  // Unchecked, this write would hit offset 161, the attribute of row 2, column 1. The cell 26,1
  // above would lie at 25 * 160 = 4000, just behind the screen.
  con.setAttrAt(1, 81, 0x4F);
  EXPECT_EQ(con.charAt(26, 1), 0);
  EXPECT_EQ(pc.memory.byte(COLOUR_SEGMENT, 4000), 0);
  EXPECT_EQ(con.attrAt(2, 1), 0x07);
}

}  // namespace
}  // namespace zpa
