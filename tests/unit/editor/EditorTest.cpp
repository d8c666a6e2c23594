/*
 * Feeds queued keys to the editing loop and checks what they leave in the window, the text buffer,
 * the cursor, the insert mode, the status line and the sounds. A test opens an empty text, puts
 * lines into the buffer, shows the window, sets margins or cursor in the shared state, queues keys
 * and calls edit(). Text set in the buffer must be shown before the loop runs, because storing the
 * window writes the screen rows back over it. After a run ended by Esc the buffer is complete and
 * line() can be read; after a run that ended for want of keys the tests look at the screen rows
 * instead. State lives on between runs, so a second edit() goes on where the first stopped. Text
 * lines count from 0 to 67, screen rows and columns from 1, and line k stands in row k - topLine +
 * 2.
 */
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "base/Messages.h"
#include "editor/Editor.h"

namespace zpa::test {
namespace {

using namespace keys;

// ------------------------------------------------------------- buffer and window

TEST_F(EditorTest, TextBufferLiesBehindTheSevenPages) {
  openEmptyText();
  type("Ab");
  press({enter(), ch('x'), esc()});
  ASSERT_TRUE(edit());
  // Reads the raw memory, not the buffer's own accessors, so that the layout itself is tested: the
  // character in the even byte, its attribute in the odd one, 160 bytes to a line.
  const std::uint8_t* block = rig().pc.memory.data() + Memory::linear(PAGE_STORE_SEGMENT, 0);
  const std::uint32_t text = 7 * PAGE_SIZE;  // 28000
  EXPECT_EQ(block[text], 'A');
  EXPECT_EQ(block[text + 1], 7);
  EXPECT_EQ(block[text + 2], 'b');
  EXPECT_EQ(block[text + 160], 'x');
  // The line store is line 68, the last 160 bytes of the 39 040-byte block.
  press({scan(SCAN_F5), esc()});  // F5 on line 1
  ASSERT_TRUE(edit());
  EXPECT_EQ(block[text + 68 * 160], 'x');
  // 28000 + 69 * 160 = 39040: 68 text lines and the line store fill the block to its last byte.
  EXPECT_EQ(text + 69 * 160, PAGE_STORE_BYTES);
}

TEST_F(EditorTest, WindowGeometryForBothHeights) {
  struct Case {
    int height, bottom, bytes, step, highest;
  };
  for (const Case& c : {Case{18, 19, 2880, 16, 50}, Case{11, 12, 1760, 9, 57}}) {
    window().height = c.height;
    editor().setWindowGeometry();
    EXPECT_EQ(window().topRow, 2);
    EXPECT_EQ(window().bottomRow, c.bottom);
    EXPECT_EQ(window().windowBytes, c.bytes);
    EXPECT_EQ(window().topRowOffset, 160);
    EXPECT_EQ(window().pageStep, c.step);
    EXPECT_EQ(window().lastTextLine, 67);
    EXPECT_EQ(window().highestTopLine, c.highest);
    EXPECT_EQ(window().lineStoreIndex, 68);
  }
}

TEST_F(EditorTest, TheShortWindowScrollsOnlyItsElevenRows) {
  openEmptyText();
  fillLines(buffer(), 0, 67);
  editor().showWindow();
  console().locate(15, 1);
  console().print("Auswahlliste");  // the article selection's rows below the short window
  window().height = 11;
  // The derived values are not updated by setting the height; they must be computed again before
  // the loop uses them.
  editor().setWindowGeometry();
  press(scan(SCAN_DOWN), 20);
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().cursorRow, 12);
  EXPECT_EQ(state().topLine, 10);
  EXPECT_EQ(state().currentLine, 20);
  EXPECT_EQ(trimmed(row(2)), "Zeile 10");
  EXPECT_EQ(trimmed(row(12)), "Zeile 20");
  EXPECT_EQ(trimmed(row(13)), "Zeile 11");  // left from the tall window: not redrawn
  EXPECT_EQ(trimmed(row(15)), "Auswahlliste");
  press({scan(SCAN_CTRL_PGDN), scan(SCAN_PGDN)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().topLine, 57);
  EXPECT_EQ(trimmed(row(12)), "Zeile 67");
  EXPECT_EQ(sounds(), (std::vector<std::string>{"limit"}));
  press({scan(SCAN_PGUP)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().topLine, 48);  // the page step is 9
}

TEST_F(EditorTest, MonochromeScreenIsEditedToo) {
  // Must come before the first call that reaches rig(), because the program is built there, once,
  // from these options.
  options.monochrome = true;
  openEmptyText();
  type("mono");
  press({scan(SCAN_INS)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(console().cursorStart(), 8);
  EXPECT_EQ(console().cursorEnd(), 13);
  press({esc()});
  ASSERT_TRUE(edit());
  EXPECT_EQ(line(0), "mono");
  // Offset 160 is the first cell of row 2, here in the monochrome screen memory.
  EXPECT_EQ(rig().pc.memory.byte(MONO_SEGMENT, 160), 'm');
  EXPECT_EQ(console().cursorStart(), 11);
}

TEST_F(EditorTest, StoreAndShowMoveWholeRowsWithAttributes) {
  openEmptyText();
  console().setCell(2, 1, 'Q', 0x1E);
  console().setCell(19, 80, 'Z', 0x70);
  state().topLine = 3;
  editor().storeWindow();
  EXPECT_EQ(buffer().charAt(3, 1), 'Q');
  EXPECT_EQ(rig().pc.memory.byte(buffer().segment(), TextBuffer::lineOffset(3) + 1), 0x1E);
  EXPECT_EQ(buffer().charAt(20, 80), 'Z');
  EXPECT_EQ(buffer().charAt(21, 1), ' ');  // below the window: untouched
  // Wipes the screen so that what is found afterwards can only have come back from the buffer.
  console().clearScreen();
  editor().showWindow();
  EXPECT_EQ(console().charAt(2, 1), 'Q');
  EXPECT_EQ(console().attrAt(2, 1), 0x1E);
  EXPECT_EQ(console().attrAt(19, 80), 0x70);
  EXPECT_EQ(console().charAt(20, 1), ' ');  // the message box row is not part of the window
}

TEST_F(EditorTest, LeavingStoresTheWindowSoTheBufferIsComplete) {
  openEmptyText();
  type("oben");
  // Down keeps column 5, where "oben" ended, which is why "unten" stands behind four blanks. The
  // cursor reaches row 19 after 17 presses and the other 13 scroll.
  press(scan(SCAN_DOWN), 30);
  type("unten");
  press(esc(), 1);
  ASSERT_TRUE(edit());
  EXPECT_EQ(line(0), "oben");
  EXPECT_EQ(line(30), std::string(4, ' ') + "unten");
  // Ins was not pressed here; the check holds that leaving ends with insert mode off.
  EXPECT_EQ(state().insertMode, 0);
  // The window rows still show the text for the text menu.
  EXPECT_EQ(trimmed(row(19)), std::string(4, ' ') + "unten");
}

// ------------------------------------------------------------- typing

TEST_F(EditorTest, TypingEightyOneCharactersStopsAtTheRightMargin) {
  openEmptyText();
  // Fills columns 1 to 79 with digits; the last one, i = 78, is an '8' in column 79.
  for (int i = 0; i < 79; ++i) host.type(std::string(1, static_cast<char>('0' + i % 10)));
  type("XY");
  ASSERT_FALSE(edit());
  // X goes into column 80 and the cursor stays there, so Y replaces it.
  EXPECT_EQ(cells(2, 79, 80), "8Y");
  EXPECT_EQ(state().cursorColumn, 80);
  // Warning when column 73 is typed, the limit signal for characters 80 and 81.
  EXPECT_EQ(sounds(), (std::vector<std::string>{"warning", "limit", "limit"}));
}

TEST_F(EditorTest, InsertModeShiftsOnlyUpToTheRightMargin) {
  openEmptyText();
  std::string row2;
  // Column c holds letter (c - 1) % 26, so a shift by one column shows at each place in the row.
  for (int c = 1; c <= 80; ++c) row2.push_back(static_cast<char>('A' + (c - 1) % 26));
  buffer().setLineText(0, row2);
  editor().showWindow();
  state().rightMargin = 60;
  state().warningColumn = 53;
  state().cursorColumn = 10;
  press({scan(SCAN_INS), ch('*')});
  ASSERT_FALSE(edit());
  // Columns 1 to 9 stay, the star takes column 10, the 50 characters of columns 10 to 59 move to
  // 11 to 60, and columns 61 to 80 are taken over as they were.
  std::string expected = row2.substr(0, 9) + "*" + row2.substr(9, 50) + row2.substr(60);
  EXPECT_EQ(row(2), expected);  // column 60 ('H') lost, 61-80 unchanged
  EXPECT_EQ(state().insertMode, 1);
  EXPECT_EQ(state().cursorColumn, 11);
  EXPECT_EQ(console().cursorStart(), rig().pages.insertCursor.start);
}

TEST_F(EditorTest, BeyondTheRightMarginTypingOverwritesUpToColumnEighty) {
  openEmptyText();
  state().rightMargin = 70;
  state().warningColumn = 63;
  buffer().setLineText(0, std::string(80, '-'));
  editor().showWindow();
  // Alt+F1 puts the cursor just right of the margin, here into column 71.
  press({scan(SCAN_INS), altF(1)});  // Alt+F1 switches insert off as well
  type("abcdefghijklm");
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().insertMode, 0);
  // The letters a to i fill columns 71 to 79; j, k, l and m all land in column 80, each over the
  // one before, so m remains.
  EXPECT_EQ(row(2), std::string(70, '-') + "abcdefghim");
  EXPECT_EQ(state().cursorColumn, 80);
  // Neither the warning nor the limit signal sounds outside the margins, not even at column 80.
  EXPECT_TRUE(sounds().empty());
}

TEST_F(EditorTest, SectionSignAndHighCharactersAreTypedOtherControlCodesIgnored) {
  openEmptyText();
  for (std::uint8_t code : {std::uint8_t{21}, std::uint8_t{1}, std::uint8_t{7}, std::uint8_t{31},
                            std::uint8_t{0x84}, std::uint8_t{255}})
    host.press(Key::character(code));
  ASSERT_FALSE(edit());
  // Of the six codes 21, 0x84 and 255 are written, side by side. Codes 1, 7 and 31 take no column,
  // so the cursor ends in column 4.
  EXPECT_EQ(console().charAt(2, 1), 21);
  EXPECT_EQ(console().charAt(2, 2), 0x84);
  EXPECT_EQ(console().charAt(2, 3), 255);
  EXPECT_EQ(console().attrAt(2, 3), 7);
  EXPECT_EQ(state().cursorColumn, 4);
}

// ------------------------------------------------------------- deleting

TEST_F(EditorTest, DelShiftsTheWholeRowIncludingBeyondTheMargin) {
  openEmptyText();
  // 3 + 74 + 3 characters fill all 80 columns, so that the blank drawn in at column 80 can be
  // seen.
  buffer().setLineText(0, "abc" + std::string(74, '.') + "xyz");
  editor().showWindow();
  // Unlike typing in insert mode, Del does not stop its shift at the right margin: "xyz" beyond
  // column 60 moves left too.
  state().rightMargin = 60;
  press({scan(SCAN_DEL)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(row(2), "bc" + std::string(74, '.') + "xyz ");
  EXPECT_EQ(state().cursorColumn, 1);
}

// What blocks the key is standing exactly on the left margin or in column 1. Left of the margin it
// still deletes: with margin 5 and the cursor in column 3, the 'b' goes and the cursor moves to
// column 2.
TEST_F(EditorTest, BackspaceDeletesLeftButNotAtTheLeftMargin) {
  struct Case {
    int leftMargin, column;
    const char* row;
    int columnAfter;
  };
  // At the margin, or left of it at column 1: nothing, no sound.
  for (const Case& c : {Case{1, 4, "abd", 3}, Case{1, 1, "abcd", 1}, Case{3, 3, "abcd", 3},
                        Case{5, 1, "abcd", 1}, Case{5, 3, "acd", 2}}) {
    // Names the failing case as one number: margin 1 and column 4 give 104.
    SCOPED_TRACE(c.leftMargin * 100 + c.column);
    // Drops the whole program; the next use of rig() builds a new one, so no margin, text or
    // insert mode carries over from the case before.
    rig_.reset();
    openEmptyText();
    buffer().setLineText(0, "abcd");
    editor().showWindow();
    state().leftMargin = c.leftMargin;
    state().cursorColumn = c.column;
    press({backspace()});
    ASSERT_FALSE(edit());
    EXPECT_EQ(trimmed(row(2)), c.row);
    EXPECT_EQ(state().cursorColumn, c.columnAfter);
    EXPECT_TRUE(sounds().empty());
  }
}

TEST_F(EditorTest, CtrlEndBlanksToTheEndOfTheRow) {
  openEmptyText();
  buffer().setLineText(0, std::string(80, 'x'));
  editor().showWindow();
  state().cursorColumn = 5;
  press({scan(SCAN_INS), scan(SCAN_CTRL_END)});
  ASSERT_FALSE(edit());
  // The blanks run from the cursor's own column to column 80: 80 - 4 = 76 of them.
  EXPECT_EQ(row(2), "xxxx" + std::string(76, ' '));
  EXPECT_EQ(state().insertMode, 0);
}

// ------------------------------------------------------------- moving in the row

TEST_F(EditorTest, LeftAndRightStopAtTheMargins) {
  openEmptyText();
  state().leftMargin = 5;
  state().rightMargin = 7;
  state().cursorColumn = 5;
  // Left is refused at column 5, two Rights reach column 7 and the third is refused: two signals
  // in all.
  press({scan(SCAN_LEFT), scan(SCAN_RIGHT), scan(SCAN_RIGHT), scan(SCAN_RIGHT)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().cursorColumn, 7);
  EXPECT_EQ(sounds(), (std::vector<std::string>{"limit", "limit"}));
}

TEST_F(EditorTest, OutsideTheMarginsLeftAndRightMoveFreely) {
  openEmptyText();
  state().leftMargin = 10;
  state().rightMargin = 20;
  // Alt+F3 goes to the column just left of the left margin. From there Left moves on without a
  // signal, as the margin stops the cursor only from the inside.
  press({altF(3), scan(SCAN_LEFT), scan(SCAN_LEFT)});  // to 9, 8, 7
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().cursorColumn, 7);
  press({altF(1), scan(SCAN_RIGHT)});  // to 21, 22
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().cursorColumn, 22);
  EXPECT_TRUE(sounds().empty());
}

TEST_F(EditorTest, AltF1AndAltF3AreClippedToTheScreen) {
  openEmptyText();
  press({altF(1)});
  ASSERT_FALSE(edit());
  // One past the right margin would be column 81, and below, one before the left margin column 0;
  // both are held on the screen.
  EXPECT_EQ(state().cursorColumn, 80);  // right margin 80
  press({altF(3)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().cursorColumn, 1);  // left margin 1
}

TEST_F(EditorTest, CtrlRightGoesBehindTheLastCharacter) {
  struct Case {
    const char* text;
    int leftMargin, column;
  };
  // The target is the column behind the last character, but at least the left margin: "ab" would
  // give column 3, and margin 5 raises it to 5, while "ab   x" gives 7.
  for (const Case& c :
       {Case{"", 1, 1}, Case{"", 6, 6}, Case{"Hallo Welt", 1, 11}, Case{"ab", 5, 5}, Case{"ab   x", 5, 7}}) {
    SCOPED_TRACE(c.text);
    rig_.reset();
    openEmptyText();
    buffer().setLineText(0, c.text);
    editor().showWindow();
    state().leftMargin = c.leftMargin;
    press({scan(SCAN_CTRL_RIGHT)});
    ASSERT_FALSE(edit());
    EXPECT_EQ(state().cursorColumn, c.column);
  }
  // A full row has no column behind its last character, so the cursor stays on column 80.
  rig_.reset();
  openEmptyText();
  buffer().setLineText(0, std::string(80, 'z'));
  editor().showWindow();
  press({scan(SCAN_CTRL_RIGHT)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().cursorColumn, 80);
}

TEST_F(EditorTest, EnterStartsTheNextLineAtTheLeftMarginWithoutSplitting) {
  openEmptyText();
  buffer().setLineText(0, "eins zwei");
  buffer().setLineText(1, "drei");
  editor().showWindow();
  state().leftMargin = 3;
  state().cursorColumn = 6;
  // Enter with the cursor inside the text leaves "zwei" in its line and does not push "drei" down;
  // it is a move of the cursor and nothing else.
  press({enter()});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().currentLine, 1);
  EXPECT_EQ(state().cursorRow, 3);
  EXPECT_EQ(state().cursorColumn, 3);
  EXPECT_EQ(trimmed(row(2)), "eins zwei");
  EXPECT_EQ(trimmed(row(3)), "drei");
}

// ------------------------------------------------------------- moving between lines

TEST_F(EditorTest, UpAndDownStopWithTheLimitSignalAtBothEnds) {
  openEmptyText();
  fillLines(buffer(), 0, 67);
  editor().showWindow();
  press({scan(SCAN_UP)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(sounds(), (std::vector<std::string>{"limit"}));
  // 17 presses bring the cursor to row 19 and 50 scroll, so the top line ends at 50, the highest
  // one, without a signal.
  press(scan(SCAN_DOWN), 67);
  ASSERT_FALSE(edit());
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(state().currentLine, 67);
  EXPECT_EQ(state().topLine, 50);
  EXPECT_EQ(state().cursorRow, 19);
  EXPECT_EQ(trimmed(row(2)), "Zeile 50");
  press({scan(SCAN_DOWN)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(sounds(), (std::vector<std::string>{"limit"}));
  EXPECT_EQ(state().currentLine, 67);
}

TEST_F(EditorTest, ScrollingUpKeepsTheCursorInTheTopRowAndTheColumn) {
  openEmptyText();
  fillLines(buffer(), 0, 67);
  // Top line and cursor line are set alike because the cursor still stands in row 2, where the
  // empty text left it; the two must agree with the row.
  state().topLine = 10;
  state().currentLine = 10;
  editor().showWindow();
  state().cursorColumn = 70;
  state().rightMargin = 60;  // the column is kept even outside the margins
  press({scan(SCAN_UP)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().topLine, 9);
  EXPECT_EQ(state().currentLine, 9);
  EXPECT_EQ(state().cursorRow, 2);
  EXPECT_EQ(state().cursorColumn, 70);
  EXPECT_EQ(trimmed(row(2)), "Zeile 9");
  EXPECT_EQ(trimmed(row(19)), "Zeile 26");
}

TEST_F(EditorTest, PagingMovesSixteenLinesAndClipsWithTheLimitSignal) {
  struct Case {
    int fromTop;
    std::uint8_t key;
    int toTop;
    bool limit;
  };
  // From 45 a full page would reach 61, so the top line is held at 50 with a signal; from 20 a
  // page up gives 4. At either end the key moves nothing and only signals.
  for (const Case& c :
       {Case{0, SCAN_PGDN, 16, false}, Case{45, SCAN_PGDN, 50, true}, Case{50, SCAN_PGDN, 50, true},
        Case{20, SCAN_PGUP, 4, false}, Case{10, SCAN_PGUP, 0, true}, Case{0, SCAN_PGUP, 0, true}}) {
    SCOPED_TRACE(c.fromTop * 1000 + c.key);
    rig_.reset();
    openEmptyText();
    fillLines(buffer(), 0, 67);
    state().topLine = c.fromTop;
    state().cursorRow = 5;
    // Keeps the rule currentLine = topLine + cursorRow - 2, here with row 5. Paging must keep it
    // as well: the cursor stays in its row while the text moves under it.
    state().currentLine = c.fromTop + 3;
    state().cursorColumn = 9;
    editor().showWindow();
    press({scan(SCAN_INS), scan(c.key)});
    ASSERT_FALSE(edit());
    EXPECT_EQ(state().topLine, c.toTop);
    EXPECT_EQ(state().cursorRow, 5);
    EXPECT_EQ(state().cursorColumn, 9);
    EXPECT_EQ(state().currentLine, c.toTop + 3);
    EXPECT_EQ(state().insertMode, 0);
    EXPECT_EQ(trimmed(row(2)), "Zeile " + std::to_string(c.toTop));
    EXPECT_EQ(sounds(), c.limit ? std::vector<std::string>{"limit"} : std::vector<std::string>{});
  }
}

TEST_F(EditorTest, TextStartAndEndAndWindowTopAndBottom) {
  openEmptyText();
  fillLines(buffer(), 0, 67);
  editor().showWindow();
  state().leftMargin = 4;
  // Column 30 is set again before each key so that a return to the left margin cannot be left over
  // from the key before.
  state().cursorColumn = 30;
  press({scan(SCAN_CTRL_PGDN)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().topLine, 50);
  EXPECT_EQ(state().currentLine, 50);
  EXPECT_EQ(state().cursorRow, 2);
  EXPECT_EQ(state().cursorColumn, 4);
  EXPECT_EQ(trimmed(row(19)), "Zeile 67");
  EXPECT_EQ(cells(25, 11, 14), " 51 ");

  state().cursorColumn = 30;
  // End and Home move within the window and do not scroll; the top line stays at 50 for both.
  press({scan(SCAN_END)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().topLine, 50);
  EXPECT_EQ(state().currentLine, 67);
  EXPECT_EQ(state().cursorRow, 19);
  EXPECT_EQ(state().cursorColumn, 4);

  state().cursorColumn = 30;
  press({scan(SCAN_HOME)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().topLine, 50);
  EXPECT_EQ(state().currentLine, 50);
  EXPECT_EQ(state().cursorRow, 2);

  state().cursorColumn = 30;
  press({scan(SCAN_CTRL_PGUP)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().topLine, 0);
  EXPECT_EQ(state().currentLine, 0);
  EXPECT_EQ(state().cursorColumn, 4);
  EXPECT_EQ(trimmed(row(2)), "Zeile 0");
  EXPECT_TRUE(sounds().empty());
}

TEST_F(EditorTest, TypedLinesSurviveScrollingOutOfTheWindowAndBack) {
  openEmptyText();
  type("erste");
  press({scan(SCAN_CTRL_PGDN)});
  type("einundfuenfzig");
  // The top line goes 50, 34, 18, 2 and, held at the start, 0. Each move takes the window away
  // from its lines, so typed text survives only if it is stored before the window is redrawn.
  press({scan(SCAN_PGUP), scan(SCAN_PGUP), scan(SCAN_PGUP), scan(SCAN_PGUP)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(trimmed(row(2)), "erste");
  press({scan(SCAN_CTRL_PGDN)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(trimmed(row(2)), "einundfuenfzig");
}

// ------------------------------------------------------------- whole lines

TEST_F(EditorTest, F7InsertsABlankLineAndDropsLineSixtySeven) {
  openEmptyText();
  fillLines(buffer(), 0, 67);
  editor().showWindow();
  press(scan(SCAN_DOWN), 2);
  // Esc comes last so that the window is stored and line() sees the result.
  press({scan(SCAN_INS), scan(SCAN_F7), esc()});
  ASSERT_TRUE(edit());
  EXPECT_EQ(line(1), "Zeile 1");
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(line(3), "Zeile 2");
  EXPECT_EQ(line(67), "Zeile 66");
  EXPECT_EQ(state().currentLine, 2);
  EXPECT_EQ(trimmed(row(5)), "Zeile 2");
}

TEST_F(EditorTest, F7KeepsInsertModeAndTheCursor) {
  openEmptyText();
  state().cursorColumn = 12;
  press({scan(SCAN_INS), scan(SCAN_F7)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().insertMode, 1);
  // The column stays at 12: inserting a line does not go to the left margin as Enter does.
  EXPECT_EQ(state().cursorColumn, 12);
  EXPECT_EQ(state().cursorRow, 2);
}

TEST_F(EditorTest, F7OnTheLastLineBlanksIt) {
  openEmptyText();
  fillLines(buffer(), 0, 67);
  editor().showWindow();
  press({scan(SCAN_CTRL_PGDN), scan(SCAN_END), scan(SCAN_F7), esc()});
  ASSERT_TRUE(edit());
  EXPECT_EQ(line(66), "Zeile 66");
  // No line lies below to take the old text, so "Zeile 67" is gone.
  EXPECT_EQ(line(67), "");
}

TEST_F(EditorTest, F8DuplicatesTheLineBelowItself) {
  openEmptyText();
  fillLines(buffer(), 0, 67);
  editor().showWindow();
  state().cursorColumn = 7;
  press(scan(SCAN_DOWN), 4);
  press({scan(SCAN_F8), esc()});
  ASSERT_TRUE(edit());
  EXPECT_EQ(line(4), "Zeile 4");
  EXPECT_EQ(line(5), "Zeile 4");
  EXPECT_EQ(line(6), "Zeile 5");
  EXPECT_EQ(line(67), "Zeile 66");
  // The cursor ends on the copy, one line down, in the same column.
  EXPECT_EQ(state().currentLine, 5);
  EXPECT_EQ(state().cursorColumn, 7);
}

TEST_F(EditorTest, F8OnTheLastLineCopiesLineSixtySixOverIt) {
  openEmptyText();
  fillLines(buffer(), 0, 67);
  editor().showWindow();
  press({scan(SCAN_CTRL_PGDN), scan(SCAN_END)});
  ASSERT_FALSE(edit());
  // Empties the list of sounds, so that the signal found below belongs to F8.
  sounds();
  press({scan(SCAN_F8), esc()});
  ASSERT_TRUE(edit());
  EXPECT_EQ(sounds(), (std::vector<std::string>{"limit"}));
  EXPECT_EQ(line(66), "Zeile 66");
  EXPECT_EQ(line(67), "Zeile 66");
  // There is no line below to move to, so the cursor stays.
  EXPECT_EQ(state().currentLine, 67);
}

TEST_F(EditorTest, AltF4DeletesTheCursorLine) {
  openEmptyText();
  fillLines(buffer(), 0, 67);
  editor().showWindow();
  press(scan(SCAN_DOWN), 3);
  press({scan(SCAN_INS), altF(4), esc()});
  ASSERT_TRUE(edit());
  EXPECT_EQ(line(2), "Zeile 2");
  // The lines below move up by one and a blank line comes in at 67, while the cursor keeps its
  // line number and so stands on the former next line.
  EXPECT_EQ(line(3), "Zeile 4");
  EXPECT_EQ(line(66), "Zeile 67");
  EXPECT_EQ(line(67), "");
  EXPECT_EQ(state().currentLine, 3);
  EXPECT_EQ(state().insertMode, 0);
}

TEST_F(EditorTest, AltF4OnTheLastLineBlanksIt) {
  openEmptyText();
  fillLines(buffer(), 0, 67);
  editor().showWindow();
  press({scan(SCAN_CTRL_PGDN), scan(SCAN_END), altF(4), esc()});
  ASSERT_TRUE(edit());
  EXPECT_EQ(line(66), "Zeile 66");
  EXPECT_EQ(line(67), "");
}

TEST_F(EditorTest, F5AndF6CopyAWholeRowIncludingBeyondTheMargin) {
  openEmptyText();
  // 5 + 70 + 5 characters: "recht" stands in columns 76 to 80, beyond the margin of 60 set below.
  buffer().setLineText(0, "links" + std::string(70, ' ') + "recht");
  editor().showWindow();
  console().setCell(2, 3, 'n', 0x0F);  // an attribute travels with its character
  state().rightMargin = 60;
  press({scan(SCAN_F5)});
  press(scan(SCAN_DOWN), 20);
  press({scan(SCAN_INS), scan(SCAN_F6), esc()});
  ASSERT_TRUE(edit());
  EXPECT_EQ(line(20), "links" + std::string(70, ' ') + "recht");
  // Column 3 takes bytes 4 and 5 of the line, and byte 5 is the attribute.
  EXPECT_EQ(rig().pc.memory.byte(buffer().segment(), TextBuffer::lineOffset(20) + 5), 0x0F);
  EXPECT_EQ(line(LINE_STORE), line(0));
}

// ------------------------------------------------------------- clearing the text

TEST_F(EditorTest, AltF2ClearsTheTextOnlyWhenConfirmed) {
  openEmptyText();
  fillLines(buffer(), 0, 67);
  editor().showWindow();
  // Text in the line store shows later that clearing spares the line behind the text.
  buffer().setLineText(LINE_STORE, "gemerkt");
  press(scan(SCAN_DOWN), 3);
  // The keys run out while the question waits, which leaves it on the screen with its preset
  // answer "n".
  press({altF(2)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(cells(21, 12, 48), "Soll ich wirklich löschen ?  (j/n)  n");

  // The answer has to be confirmed with Enter. With "n" both the text and the cursor line stay.
  press({altF(2), ch('n'), enter()});
  ASSERT_FALSE(edit());
  EXPECT_EQ(trimmed(row(2)), "Zeile 0");
  EXPECT_EQ(state().currentLine, 3);

  press({altF(2), ch('j'), enter(), esc()});
  ASSERT_TRUE(edit());
  // -1 means that no text line holds anything.
  EXPECT_EQ(buffer().lastUsedLine(), -1);
  EXPECT_EQ(state().currentLine, 0);
  EXPECT_EQ(state().cursorRow, 2);
  EXPECT_EQ(line(LINE_STORE), "gemerkt");
  EXPECT_EQ(trimmed(cells(21, 12, 77)), "");  // clearText takes the question away
  EXPECT_EQ(row(1), toUtf8(rig().owners.ruler.text()));
}

TEST_F(EditorTest, NextKeyClearsAMessageAndIsThenProcessed) {
  openEmptyText();
  rig().messages.showMessage(msg::FILE_NOT_FOUND);
  ASSERT_EQ(rig().messages.messageShown, 1);
  // The same key press does both: it removes the message and is typed into the text.
  type("a");
  ASSERT_FALSE(edit());
  EXPECT_EQ(trimmed(cells(21, 12, 77)), "");
  EXPECT_EQ(console().charAt(2, 1), 'a');
}

// ------------------------------------------------------------- insert mode

TEST_F(EditorTest, InsertModeStaysOrGoesByKey) {
  struct Case {
    const char* name;
    Key key;
    bool keeps;
  };
  // Each key is pressed right after Ins. The table records whether insert mode is still on
  // afterwards, which has to be looked up key by key: F7 keeps it, for example, and F8 does not.
  const Case cases[] = {
      {"char", ch('x'), true},
      {"backspace", backspace(), true},
      {"del", scan(SCAN_DEL), true},
      {"F1", fkey(1), true},
      {"F5", fkey(5), true},
      {"F6", fkey(6), true},
      {"F7", fkey(7), true},
      {"F9", fkey(9), true},
      {"Alt+S", scan(altLetterScan('S')), true},
      {"Alt+Q", scan(altLetterScan('Q')), true},
      {"enter", enter(), false},
      {"tab", tab(), false},
      {"shift+tab", scan(SCAN_SHIFT_TAB), false},
      {"left", scan(SCAN_LEFT), false},
      {"right", scan(SCAN_RIGHT), false},
      {"up", scan(SCAN_UP), false},
      {"down", scan(SCAN_DOWN), false},
      {"home", scan(SCAN_HOME), false},
      {"end", scan(SCAN_END), false},
      {"pgup", scan(SCAN_PGUP), false},
      {"pgdn", scan(SCAN_PGDN), false},
      {"ctrl+pgup", scan(SCAN_CTRL_PGUP), false},
      {"ctrl+pgdn", scan(SCAN_CTRL_PGDN), false},
      {"ctrl+left", scan(SCAN_CTRL_LEFT), false},
      {"ctrl+right", scan(SCAN_CTRL_RIGHT), false},
      {"ctrl+end", scan(SCAN_CTRL_END), false},
      {"F8", fkey(8), false},
      {"Alt+F1", altF(1), false},
      {"Alt+F4", altF(4), false},
      {"Alt+F7", altF(7), false},
      {"Alt+F10", altF(10), false},
      {"ins", scan(SCAN_INS), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig_.reset();
    openEmptyText();
    // Away from both margins, so that Backspace, Left and Right have room to act.
    state().cursorColumn = 5;
    press({scan(SCAN_INS), c.key});
    if (c.key == fkey(9)) press({ch(' ')});  // the help page waits for a key
    ASSERT_FALSE(edit());
    EXPECT_EQ(state().insertMode, c.keeps ? 1 : 0);
    // The cursor shape must always match the mode; a key that ends insert mode without resetting
    // the shape fails here.
    const CursorShape& shape = c.keeps ? rig().pages.insertCursor : rig().pages.normalCursor;
    EXPECT_EQ(console().cursorStart(), shape.start);
    EXPECT_EQ(console().cursorEnd(), shape.end);
  }
}

// ------------------------------------------------------------- keys of other areas

TEST_F(EditorTest, KeysOfOtherAreasReachTheirHooks) {
  openEmptyText();
  // The hooks below hold a reference to this list, so it must outlive the run that calls them.
  std::vector<std::string> calls;
  EditorHooks& hooks = editor().hooks;
  hooks.addressScreen = [&] { calls.push_back("F1"); };
  hooks.insertAddressLine = [&] { calls.push_back("F2"); };
  hooks.articleSelection = [&] { calls.push_back("F3"); };
  hooks.insertAddressBlock = [&] { calls.push_back("F4"); };
  hooks.insertBlock = [&] { calls.push_back("F10"); };
  // One hook serves all these Alt keys and gets the scan code to tell them apart.
  hooks.altKeyFunctions = [&](std::uint8_t s) { calls.push_back("alt " + std::to_string(s)); };
  press({fkey(1), fkey(2), fkey(3), fkey(4), fkey(10), scan(16), scan(31), scan(50)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(calls, (std::vector<std::string>{"F1", "F2", "F3", "F4", "F10", "alt 16", "alt 31", "alt 50"}));
}

TEST_F(EditorTest, UnassignedKeysChangeNothing) {
  rig().owners.editor.hooks = EditorHooks{};  // the editor without the other areas
  openEmptyText();
  fillLines(buffer(), 0, 17);
  editor().showWindow();
  state().cursorColumn = 9;
  // A run without keys. Were the status line first written after the copy below, the two screens
  // would differ without any fault of the keys.
  ASSERT_FALSE(edit());  // the status line is written
  // Copies the whole screen page, characters and attributes, so a change in any cell is noticed.
  std::vector<std::uint8_t> before(rig().pc.memory.data() + Memory::linear(COLOUR_SEGMENT, 0),
                                   rig().pc.memory.data() + Memory::linear(COLOUR_SEGMENT, 0) + PAGE_SIZE);
  // Keys of other areas without their area, Alt+digits, Shift+F, Ctrl+F, keypad 5, Ctrl+Home.
  for (std::uint8_t s :
       {std::uint8_t{59}, std::uint8_t{60}, std::uint8_t{61}, std::uint8_t{62}, std::uint8_t{68},
        std::uint8_t{30}, std::uint8_t{120}, std::uint8_t{131}, std::uint8_t{84}, std::uint8_t{93},
        std::uint8_t{94}, std::uint8_t{103}, std::uint8_t{76}, std::uint8_t{119}, std::uint8_t{14}})
    host.press(scan(s));
  ASSERT_FALSE(edit());
  std::vector<std::uint8_t> after(rig().pc.memory.data() + Memory::linear(COLOUR_SEGMENT, 0),
                                  rig().pc.memory.data() + Memory::linear(COLOUR_SEGMENT, 0) + PAGE_SIZE);
  EXPECT_EQ(before, after);
  EXPECT_EQ(state().cursorColumn, 9);
  EXPECT_EQ(state().currentLine, 0);
  EXPECT_TRUE(sounds().empty());
}

TEST_F(EditorTest, AltFunctionKeysWriteTheRulerAgain) {
  openEmptyText();
  console().locate(1, 1);
  console().print(std::string(80, '#'));
  // The key is pressed for its side effect: besides moving the cursor it must replace the marks in
  // row 1 with the ruler.
  press({altF(1)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(row(1), toUtf8(rig().owners.ruler.text()));
  EXPECT_EQ(console().attrAt(1, 40), 7);
}

TEST_F(EditorTest, TabGoesToTheRulersStops) {
  openEmptyText();
  state().cursorColumn = 1;
  press({tab()});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().cursorColumn, 80);  // no stops: the right margin
  press({scan(SCAN_SHIFT_TAB)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(state().cursorColumn, 1);
}

// ------------------------------------------------------------- help page

TEST_F(EditorTest, F9ShowsTheHelpPageAndGivesTheScreenBack) {
  openEmptyText();
  type("Brief");
  // Brings the status line onto the screen, so that row 25 compared below is already in its final
  // state.
  ASSERT_FALSE(edit());
  // Page 1 of the store: the help page.
  for (int i = 0; i < PAGE_SIZE; i += 2) {
    // Fills the page with a letter and colour of its own, so that the test does not depend on the
    // real help text.
    rig().pc.memory.setByte(PAGE_STORE_SEGMENT, static_cast<std::uint16_t>(PAGE_SIZE + i), 'H');
    rig().pc.memory.setByte(PAGE_STORE_SEGMENT, static_cast<std::uint16_t>(PAGE_SIZE + i + 1), 0x1F);
  }
  const std::string before = row(2) + row(23) + row(25);
  press({fkey(9)});
  ASSERT_FALSE(edit());  // the keys run out while the help page waits
  EXPECT_EQ(row(2), std::string(80, 'H'));
  EXPECT_EQ(row(25), std::string(80, 'H'));
  EXPECT_FALSE(console().cursorVisible());

  // The run was cut off inside the help page, so nothing has given the screen back; the test does
  // it before pressing F9 again.
  rig().pages.restorePage(0);
  press({fkey(9), ch('x')});  // the key only ends the help
  ASSERT_FALSE(edit());
  EXPECT_EQ(row(2) + row(23) + row(25), before);
  // "Brief" left the cursor in column 6. Had the 'x' been typed as text, it would now stand in
  // column 7.
  EXPECT_EQ(state().cursorColumn, 6);
  EXPECT_TRUE(console().cursorVisible());
}

// ------------------------------------------------------------- header and status

TEST_F(EditorTest, HeaderAndStatusLine) {
  openEmptyText();
  // Columns:           1234567890123456789012345678901234567890123456789012345678901234567890123456789
  EXPECT_EQ(row(23), " Text    : Sie können nun Ihren Text bearbeiten !     F 9  Belegung der         ");
  EXPECT_EQ(row(24), "                                                           Funktionstasten      ");
  EXPECT_EQ(row(25), "Textzeile:     Spalte:                               <ESC> zurück zum Textmenü  ");
  // The key names are shown in reverse, with a blank on each side of "F 9": columns 54 to 58 carry
  // 0x70 and column 59 is normal again.
  EXPECT_EQ(console().attrAt(23, 54), 0x70);
  EXPECT_EQ(console().attrAt(23, 58), 0x70);
  EXPECT_EQ(console().attrAt(23, 59), 0x07);
  EXPECT_EQ(console().attrAt(25, 58), 0x70);
  EXPECT_EQ(console().attrAt(25, 60), 0x07);

  // The header leaves the places for the numbers empty; they are filled in once the loop runs.
  ASSERT_FALSE(edit());
  EXPECT_EQ(cells(25, 1, 30), "Textzeile: 1   Spalte:  1     ");
  EXPECT_TRUE(console().cursorVisible());
  EXPECT_EQ(console().cursorRow(), 2);
  EXPECT_EQ(console().cursorColumn(), 1);

  press(scan(SCAN_DOWN), 60);
  press({altF(1)});
  host.press(ch('q'));  // the status is written before this key is read
  press({scan(SCAN_UP)});
  ASSERT_FALSE(edit());
  EXPECT_EQ(cells(25, 1, 30), "Textzeile: 60  Spalte:  80    ");
  EXPECT_EQ(console().cursorRow(), 18);
  EXPECT_EQ(console().cursorColumn(), 80);
}

}  // namespace
}  // namespace zpa::test
