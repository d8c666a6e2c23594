/*
 * Checks the ruler, a line of 80 characters whose marks "[", "]" and "T" set the margins and tab
 * stops, and the .TAB files that hold it. Marks and margins are kept apart: applyRuler derives the
 * margins and the warning column in rig.state from the marks, while rulerCommand changes one mark
 * together with the margin it belongs to. loadRuler fits a line from a file to 80 columns and
 * applies it, whereas loadStandardRuler takes over only the marks. Each test builds its own
 * TextIoRig; questions are answered by keys queued beforehand, and files.operationCompleted tells
 * how a file operation ended.
 */
#include <gtest/gtest.h>

#include "TextFilesTestRig.h"
#include "base/Messages.h"

namespace zpa {
namespace {

using test::fills;
using test::ruler;
using test::TextIoRig;

// A ruler with the given marks at 1-based columns, fill characters elsewhere.
std::string marked(std::initializer_list<std::pair<int, char>> marks) {
  // Columns must lie within 1 to RULER_LENGTH, since the index is not checked. If a column is
  // given twice, the later mark wins.
  std::string r = fills(RULER_LENGTH);
  for (auto [column, mark] : marks) r[static_cast<std::size_t>(column - 1)] = mark;
  return r;
}

std::string tabFile(const std::string& r) {
  // One line with CR LF and a closing 0x1A, so 80 columns make a file of 83 bytes.
  return r + "\r\n\x1a";
}

TEST(Ruler, DefaultRulerHasNoMarksAndTheWholeLine) {
  TextIoRig rig;
  // Margins away from the defaults, so that the reset has something to undo.
  rig.state.leftMargin = 5;
  rig.state.rightMargin = 50;
  rig.ruler.resetRuler();
  EXPECT_EQ(rig.ruler.text(), fills(80));
  EXPECT_EQ(rig.state.leftMargin, 1);
  EXPECT_EQ(rig.state.rightMargin, 80);
  // Seven columns before the right margin: 80 - 7 = 73 here, 65 - 7 = 58 below.
  EXPECT_EQ(rig.state.warningColumn, 73);
  rig.state.cursorColumn = 1;
  // With no tab stop to the right, Tab goes to the right margin.
  rig.ruler.nextTabStop();
  EXPECT_EQ(rig.state.cursorColumn, 80);
}

TEST(Ruler, ApplyDerivesMarginsShowsTheRulerAndKeepsTheCursorInside) {
  TextIoRig rig;
  // The marks stand just outside the margins: "[" in 10 makes 11 the first usable column, "]" in
  // 66 makes 65 the last. The second "[" in column 70 has no effect.
  rig.ruler.setText(marked({{10, '['}, {66, ']'}, {20, 'T'}, {70, '['}}));
  rig.state.cursorColumn = 3;
  rig.ruler.applyRuler();
  EXPECT_EQ(rig.state.leftMargin, 11);  // the first "[" counts
  EXPECT_EQ(rig.state.rightMargin, 65);
  EXPECT_EQ(rig.state.warningColumn, 58);
  // Column 3 lies left of the new margin, so the cursor is pulled to 11; further down, column 79
  // is pulled back to 65.
  EXPECT_EQ(rig.state.cursorColumn, 11);
  EXPECT_EQ(rig.rulerRow(), toUtf8(rig.ruler.text()));
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(rig.pc.console.attrAt(1, c), 7) << c;

  rig.state.cursorColumn = 79;
  rig.ruler.applyRuler();
  EXPECT_EQ(rig.state.cursorColumn, 65);
}

TEST(Ruler, TabAndShiftTabStopAtTheStopsBetweenTheMargins) {
  TextIoRig rig;
  rig.ruler.setText(marked({{10, '['}, {66, ']'}, {20, 'T'}, {40, 'T'}, {5, 'T'}, {70, 'T'}}));
  rig.ruler.applyRuler();
  rig.state.cursorColumn = 12;
  std::vector<int> forward;
  // One press more than there are places to go, to show that a further Tab stays on the margin.
  for (int i = 0; i < 4; ++i) {
    rig.ruler.nextTabStop();
    forward.push_back(rig.state.cursorColumn);
  }
  // The stop at 70 lies beyond the right margin: Tab ends on the margin.
  EXPECT_EQ(forward, (std::vector<int>{20, 40, 65, 65}));
  std::vector<int> back;
  for (int i = 0; i < 4; ++i) {
    rig.ruler.previousTabStop();
    back.push_back(rig.state.cursorColumn);
  }
  // The stop at 5 lies left of the left margin and is never reached.
  EXPECT_EQ(back, (std::vector<int>{40, 20, 11, 11}));

  rig.state.cursorColumn = 75;  // beyond the right margin, after Alt+F1
  // Outside the margins Tab goes backwards, from 75 to the right margin.
  rig.ruler.nextTabStop();
  EXPECT_EQ(rig.state.cursorColumn, 65);
}

// One key press on one ruler. The margins start at 11 and 65 whatever marks before holds, so each
// case also shows which margin the command leaves alone.
struct CommandCase {
  const char* name;
  std::uint8_t scan;  // Alt+F5 = 108 ... Alt+F10 = 113
  int column;
  std::string before;
  std::string after;
  int left, right, warning;  // margins afterwards (they start at 11 and 65)
};

class RulerCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(RulerCommand, ChangesTheMarkAndTheMarginAndShowsTheRuler) {
  const CommandCase& c = GetParam();
  TextIoRig rig;
  rig.ruler.setText(c.before);
  // Set by hand and not through applyRuler: some rulers, such as the one with only a tab in column
  // 20, would give other margins.
  rig.state.leftMargin = 11;
  rig.state.rightMargin = 65;
  rig.state.warningColumn = 58;
  rig.state.cursorColumn = c.column;
  rig.ruler.rulerCommand(c.scan);
  EXPECT_EQ(toUtf8(rig.ruler.text()), toUtf8(c.after));
  EXPECT_EQ(rig.state.leftMargin, c.left);
  EXPECT_EQ(rig.state.rightMargin, c.right);
  EXPECT_EQ(rig.state.warningColumn, c.warning);
  // Commands do not move the cursor, even when it stands outside the margins, as in column 66 with
  // the right margin at 65.
  EXPECT_EQ(rig.state.cursorColumn, c.column);
  // A scan code outside Alt+F5 to Alt+F10 must not even draw the ruler, so row 1 is still blank.
  const bool rulerCommand = c.scan >= keys::SCAN_ALT_F5 && c.scan <= keys::SCAN_ALT_F10;
  EXPECT_EQ(rig.rulerRow(), rulerCommand ? toUtf8(c.after) : std::string(80, ' '));
}

const std::string MARGINS = marked({{10, '['}, {66, ']'}});

// A new margin is the cursor column and its mark goes beside it: right margin 50 puts "]" in 51,
// left margin 20 puts "[" in 19. In column 80 or 1 there is no room for a mark, so the old one
// just disappears. Removing a margin opens it to the edge, 80 with warning column 73, or 1.
// Setting or clearing a tab leaves both margins as they are, even when it wipes out "[" or "]".
INSTANTIATE_TEST_SUITE_P(
    Cases, RulerCommand,
    ::testing::Values(
        CommandCase{"setRight", keys::SCAN_ALT_F5, 50, MARGINS, marked({{10, '['}, {51, ']'}}), 11, 50, 43},
        CommandCase{"setRightAt80", keys::SCAN_ALT_F5, 80, MARGINS, marked({{10, '['}}), 11, 80, 73},
        CommandCase{"setRightOverATab", keys::SCAN_ALT_F5, 19, marked({{20, 'T'}}), marked({{20, ']'}}), 11,
                    19, 12},
        CommandCase{"removeRight", keys::SCAN_ALT_F6, 30, MARGINS, marked({{10, '['}}), 11, 80, 73},
        CommandCase{"removeRightWithoutMark", keys::SCAN_ALT_F6, 30, fills(80), fills(80), 11, 80, 73},
        CommandCase{"setTab", keys::SCAN_ALT_F7, 30, MARGINS, marked({{10, '['}, {30, 'T'}, {66, ']'}}), 11,
                    65, 58},
        CommandCase{"setTabOverTheRightMark", keys::SCAN_ALT_F7, 66, MARGINS, marked({{10, '['}, {66, 'T'}}),
                    11, 65, 58},
        CommandCase{"clearTab", keys::SCAN_ALT_F8, 30, marked({{30, 'T'}}), fills(80), 11, 65, 58},
        CommandCase{"clearLeftMark", keys::SCAN_ALT_F8, 10, MARGINS, marked({{66, ']'}}), 11, 65, 58},
        CommandCase{"setLeft", keys::SCAN_ALT_F9, 20, MARGINS, marked({{19, '['}, {66, ']'}}), 20, 65, 58},
        CommandCase{"setLeftAt1", keys::SCAN_ALT_F9, 1, MARGINS, marked({{66, ']'}}), 1, 65, 58},
        CommandCase{"removeLeft", keys::SCAN_ALT_F10, 30, MARGINS, marked({{66, ']'}}), 1, 65, 58},
        CommandCase{"otherScanCode", keys::SCAN_ALT_F1, 30, MARGINS, MARGINS, 11, 65, 58}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(Ruler, ATabOverTheRightMarkLeavesTheMarginUntilTheRulerIsApplied) {
  TextIoRig rig;
  rig.ruler.setText(MARGINS);
  rig.ruler.applyRuler();
  // Column 66 holds the "]", which the tab replaces. The margin of 65 outlives its mark; applying
  // the ruler finds no "]" and opens it to 80.
  rig.state.cursorColumn = 66;
  rig.ruler.setTabStop();
  EXPECT_EQ(rig.state.rightMargin, 65);
  rig.ruler.applyRuler();
  EXPECT_EQ(rig.state.rightMargin, 80);
}

// Rulers of other programs: fitted to 80 columns when read.
struct ForeignCase {
  const char* name;
  std::string file;
  std::string ruler;
  int left, right;
};

// Each case is a file's content, the 80 columns it must become and the margins that follow.
class ForeignRuler : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignRuler, IsFittedToEightyColumnsAndNeverReachesRowTwo) {
  const ForeignCase& c = GetParam();
  TextIoRig rig;
  rig.dir.write("FREMD.TAB", c.file);
  // The first cell after the 80 columns of row 1; a ruler drawn too long would overwrite it.
  rig.pc.console.setCell(2, 1, 'x', 7);
  // Given without an extension; the ruler code adds .TAB.
  rig.ruler.loadRuler("FREMD");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  EXPECT_EQ(toUtf8(rig.ruler.text()), toUtf8(c.ruler));
  EXPECT_EQ(rig.state.leftMargin, c.left);
  EXPECT_EQ(rig.state.rightMargin, c.right);
  EXPECT_EQ(rig.rulerRow(), toUtf8(c.ruler));
  EXPECT_EQ(test::screenRow(rig.pc.console, 2), "x" + std::string(79, ' '));
  // Every command works on every column, whatever the file held.
  for (int column = 1; column <= 80; ++column) {
    rig.state.cursorColumn = column;
    // The codes run in pairs: set and remove the right margin, set and clear a tab, set and remove
    // the left margin. In columns 1 and 80 a mark beside the cursor would fall outside the line,
    // so the length is checked after each round.
    for (std::uint8_t scan = 108; scan <= 113; ++scan) rig.ruler.rulerCommand(scan);
    rig.ruler.nextTabStop();
    rig.ruler.previousTabStop();
    EXPECT_EQ(rig.ruler.text().size(), 80u);
    EXPECT_GE(rig.state.cursorColumn, 1);
    EXPECT_LE(rig.state.cursorColumn, 80);
  }
}

// Short lines are filled up and long ones cut: the "[" behind column 80 is lost, while "]" in
// column 80 gives 79. Leading blanks are dropped, so "[" lands in column 1 and gives 2. A comma
// ends the ruler, and the "[" behind it does not count. Margins stay within the line: "[" in
// column 80 gives 80 and not 81, "]" in column 1 gives 1 and not 0. An empty line becomes the
// ruler without marks.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignRuler,
    ::testing::Values(
        ForeignCase{"short", ruler("..[....T....]") + "\r\n", ruler("..[....T....]") + fills(67), 4, 12},
        ForeignCase{"long", fills(79) + "]" + ruler("..T..[") + "\r\n", fills(79) + "]", 1, 79},
        ForeignCase{"linuxLineEndAndLeadingBlanks", "   " + ruler("[...T") + "\n", ruler("[...T") + fills(75),
                    2, 80},
        ForeignCase{"endsAtAComma", ruler("...T,[...") + "\r\n", ruler("...T") + fills(76), 1, 80},
        ForeignCase{"leftMarkInColumn80", fills(79) + "[\r\n", fills(79) + "[", 80, 80},
        ForeignCase{"rightMarkInColumn1", "]" + fills(79) + "\r\n", "]" + fills(79), 1, 1},
        ForeignCase{"emptyLine", "\r\n", fills(80), 1, 80}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(RulerFile, SaveWritesTheRulerLineExactlyAndLoadBringsItBack) {
  TextIoRig rig;
  const std::string saved = marked({{10, '['}, {20, 'T'}, {66, ']'}});
  rig.ruler.setText(saved);
  rig.ruler.saveRuler("BRIEF");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  EXPECT_EQ(rig.ruler.tabFileName, "BRIEF.TAB");
  EXPECT_EQ(rig.dir.read("BRIEF.TAB"), tabFile(saved));
  EXPECT_EQ(rig.messageLine(), rig.message(msg::FILE_SAVED));

  // Clears the marks, so that they can come back only from the file.
  rig.ruler.resetRuler();
  // Loading a ruler must leave the text alone; this line is checked at the end.
  rig.setLine(0, "Text bleibt");
  rig.state.currentLine = 0;
  rig.state.cursorColumn = 30;
  // Small letters find BRIEF.TAB as well.
  rig.ruler.loadRuler("brief");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  EXPECT_EQ(rig.ruler.text(), saved);
  EXPECT_EQ(rig.state.leftMargin, 11);
  EXPECT_EQ(rig.state.rightMargin, 65);
  // Column 30 lies between the margins 11 and 65, so applying the loaded ruler does not move the
  // cursor.
  EXPECT_EQ(rig.state.cursorColumn, 30);
  EXPECT_EQ(rig.line(0), "Text bleibt");
}

TEST(RulerFile, SaveOverAnExistingFileAsksFirst) {
  TextIoRig rig;
  const std::string old = tabFile(marked({{5, 'T'}}));
  rig.dir.write("ALT.TAB", old);
  rig.ruler.setText(marked({{7, 'T'}}));

  // Queued before the call, because saveRuler asks and reads the answer before it returns. After
  // 'n' the operation counts as not completed and the file keeps its bytes.
  rig.answer('n');
  rig.ruler.saveRuler("ALT");
  EXPECT_EQ(rig.files.operationCompleted, 0);
  EXPECT_EQ(rig.dir.read("ALT.TAB"), old);

  rig.answer('j');
  rig.ruler.saveRuler("ALT");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  EXPECT_EQ(rig.dir.read("ALT.TAB"), tabFile(marked({{7, 'T'}})));
}

TEST(RulerFile, AFailedSaveKeepsTheOldFileAndAsksTheNameAgain) {
  struct Fault {
    bool writeProtect;
    // Bytes the disk still takes; -1 sets no limit.
    long fullAfter;
    int message;
  };
  // The new file needs 83 bytes, so a limit of 40 breaks off in the middle and 0 before the first
  // byte; write protection is the third way to fail.
  for (const Fault& fault : {Fault{false, 40, msg::DISK_FULL}, Fault{false, 0, msg::DISK_FULL},
                             Fault{true, -1, msg::WRITE_PROTECTED}}) {
    TextIoRig rig;
    const std::string old = tabFile(marked({{5, 'T'}}));
    rig.dir.write("ALT.TAB", old);
    rig.ruler.setText(marked({{7, 'T'}}));
    rig.answer('j');
    if (fault.writeProtect) rig.faults.setWriteProtected(true);
    if (fault.fullAfter >= 0) rig.faults.setFullAfter(fault.fullAfter);
    rig.ruler.saveRuler("ALT");
    EXPECT_EQ(rig.files.operationCompleted, 0) << fault.message;
    // The 'j' given to the overwrite question must not linger: after the failure the answer reads
    // as no.
    EXPECT_EQ(rig.messages.answerYes, 0);
    EXPECT_EQ(rig.messageLine(), rig.message(fault.message));
    EXPECT_EQ(rig.dir.read("ALT.TAB"), old);
    std::vector<std::string> names;
    // Lists every file in the directory, so a half-written one left under another name would show
    // up as well.
    EXPECT_EQ(rig.pc.disk.list("*", names), dos::OK);
    EXPECT_EQ(names, std::vector<std::string>{"ALT.TAB"});
  }
}

TEST(RulerFile, LoadOfAMissingFileIsReportedAndKeepsTheRuler) {
  TextIoRig rig;
  const std::string kept = marked({{10, '['}});
  rig.ruler.setText(kept);
  rig.ruler.loadRuler("FEHLT");
  EXPECT_EQ(rig.files.operationCompleted, 0);
  // The name is taken over although the load failed; the ruler itself stays as it was.
  EXPECT_EQ(rig.ruler.tabFileName, "FEHLT.TAB");
  EXPECT_EQ(rig.messageLine(), rig.message(msg::FILE_NOT_FOUND));
  EXPECT_EQ(rig.ruler.text(), kept);
}

TEST(RulerFile, DeleteAsksAndRemovesEvenTheStandardRuler) {
  TextIoRig rig;
  rig.dir.write("STANDARD.TAB", tabFile(fills(80)));
  rig.answer('n');
  rig.ruler.deleteRuler("STANDARD");
  EXPECT_EQ(rig.files.operationCompleted, 0);
  // exists returns 0 when the file is there and something else when it is not.
  EXPECT_EQ(rig.pc.disk.exists("STANDARD.TAB"), 0);
  rig.answer('j');
  rig.ruler.deleteRuler("STANDARD");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  EXPECT_NE(rig.pc.disk.exists("STANDARD.TAB"), 0);
  EXPECT_EQ(rig.messageLine(), rig.message(msg::FILE_DELETED));
  // The name remains set after the file is gone.
  EXPECT_EQ(rig.ruler.tabFileName, "STANDARD.TAB");
}

TEST(StandardRuler, IsReadAtStartUpWithoutTouchingTheMargins) {
  TextIoRig rig;
  rig.dir.write("STANDARD.TAB", tabFile(marked({{10, '['}, {66, ']'}})));
  rig.ruler.resetRuler();
  rig.ruler.loadStandardRuler();
  EXPECT_EQ(rig.ruler.text(), marked({{10, '['}, {66, ']'}}));
  // The marks just read stand for 11 and 65, but the margins still have the values from
  // resetRuler, since nothing has applied the ruler yet.
  EXPECT_EQ(rig.state.leftMargin, 1);
  EXPECT_EQ(rig.state.rightMargin, 80);
  EXPECT_EQ(rig.messages.messageShown, 0);
}

TEST(StandardRuler, MissingOrEmptyFileKeepsTheDefaultSilently) {
  // Three starts: no file at all, a file of zero bytes and one holding only the end mark 0x1A. The
  // cast is needed because the list deduces one element type, and a plain nullptr does not agree
  // with const char*.
  for (const char* content : {static_cast<const char*>(nullptr), "", "\x1a"}) {
    TextIoRig rig;
    if (content) rig.dir.write("STANDARD.TAB", content);
    rig.ruler.resetRuler();
    rig.ruler.loadStandardRuler();
    EXPECT_EQ(rig.ruler.text(), fills(80));
    // No message may appear at start-up, neither as a flag nor in the message line.
    EXPECT_EQ(rig.messages.messageShown, 0);
    EXPECT_EQ(rig.messageLine(), "");
  }
}

}  // namespace
}  // namespace zpa
