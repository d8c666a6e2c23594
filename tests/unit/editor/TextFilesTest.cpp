/*
 * Saves, loads and deletes .TXT files against a rig of its own in each test and compares the bytes
 * on the disk with the text, ruler and margins in memory. Answers and keys are queued before the
 * call that asks for them. Afterwards operationCompleted tells whether the operation came to its
 * end, and the message, the changed flag and the file name tell what else was touched. Failing and
 * refused operations are checked for what they leave alone as much as for what they report.
 */
#include <gtest/gtest.h>

#include "TextFilesTestRig.h"
#include "base/Messages.h"

namespace zpa {
namespace {

using test::fills;
using test::ruler;
using test::TextIoRig;

const std::string CRLF = "\r\n";
const std::string END = "\x1a";
// 11 + 54 + 1 + 14 = 80 columns. The brackets stand in columns 11 and 66, and the margins are the
// columns just inside them.
const std::string MARGINS = ruler("..........[") + fills(54) + "]" + fills(14);  // margins 12 and 65

// A .TXT file from its ruler and lines (CP437), as the program writes it.
std::string txt(const std::string& r, std::initializer_list<std::string> lines) {
  // The end byte follows the last line break directly. With no lines the result is the ruler line
  // and the end byte, 83 bytes for a ruler of 80 columns.
  std::string bytes = r + CRLF;
  for (const auto& line : lines) bytes += line + CRLF;
  return bytes + END;
}

TEST(SaveText, AnEmptyTextIsTheRulerLineAlone) {
  TextIoRig rig;
  rig.ruler.setText(MARGINS);
  // Set to 1 first, so that the 0 after saving is the work of saveText.
  rig.state.textChanged = 1;
  rig.textFiles.saveText("LEER");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  EXPECT_EQ(rig.dir.read("LEER.TXT"), MARGINS + CRLF + END);
  EXPECT_EQ(rig.state.textChanged, 0);
  EXPECT_EQ(rig.messageLine(), rig.message(msg::FILE_SAVED));
  EXPECT_EQ(rig.textFiles.textFileName, "LEER.TXT");
}

TEST(SaveText, WritesLinesUpToTheLastUsedOneWithoutTrailingBlanks) {
  TextIoRig rig;
  rig.ruler.resetRuler();
  rig.setLine(0, "Sehr geehrte Frau Müller,   ");
  rig.setLine(1, "   eingerückt");
  rig.setLine(6, "nach drei Leerzeilen");
  rig.setLine(10, std::string(79, '-') + "|");  // all 80 columns
  rig.setLine(4, "                ");           // blanks only
  rig.textFiles.saveText("BRIEF");
  EXPECT_EQ(rig.dir.read("BRIEF.TXT"),
            txt(fills(80), {cp437("Sehr geehrte Frau Müller,"), cp437("   eingerückt"), "", "", "", "",
                            "nach drei Leerzeilen", "", "", "", std::string(79, '-') + "|"}));
  // The file ends with line 10 although lines 11-67 exist (blank) in the buffer.
}

TEST(SaveText, CellsHoldAnyCharacterAndAttributesAreNotStored) {
  TextIoRig rig;
  rig.ruler.resetRuler();
  rig.setLine(0, "a§ä");
  // A cell is a character byte followed by its attribute byte, so offset 1 belongs to the first
  // cell of the text.
  rig.buffer.memory().setByte(rig.buffer.segment(), 1, 0x70);  // attribute of column 1
  rig.buffer.setChar(1, 3, 0);                                 // a NUL cell counts as a character
  rig.textFiles.saveText("ZEICHEN");
  // The length is given because a NUL would otherwise end the string. Blanks are cut from the end
  // of a line, but the NUL in column 3 is no blank and so keeps the two before it.
  EXPECT_EQ(rig.dir.read("ZEICHEN.TXT"), txt(fills(80), {"a\x15\x84", std::string("  \0", 3)}));
}

TEST(SaveText, OverAnExistingFileAsksAndNoLeavesItAlone) {
  TextIoRig rig;
  const std::string old = txt(fills(80), {"alt"});
  rig.dir.write("BRIEF.TXT", old);
  rig.setLine(0, "neu");
  rig.state.textChanged = 1;
  rig.answer('n');
  rig.textFiles.saveText("BRIEF");
  // With n nothing is written and the text still counts as changed. With j below, the same call
  // replaces the file.
  EXPECT_EQ(rig.files.operationCompleted, 0);
  EXPECT_EQ(rig.state.textChanged, 1);
  EXPECT_EQ(rig.dir.read("BRIEF.TXT"), old);

  rig.answer('j');
  rig.textFiles.saveText("BRIEF");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  EXPECT_EQ(rig.dir.read("BRIEF.TXT"), txt(fills(80), {"neu"}));
}

// The old file survives every failing save byte for byte.
struct SaveFault {
  // Becomes the last part of the test's name, so it may hold letters and digits but no blanks.
  const char* name;
  bool writeProtect;
  long fullAfter;  // -1: no limit
  int message;
  int completed;  // 0: the name is asked again
};

class FailedSave : public ::testing::TestWithParam<SaveFault> {};

TEST_P(FailedSave, KeepsTheOldFileAndTheChangedFlag) {
  const SaveFault& f = GetParam();
  TextIoRig rig;
  const std::string old = txt(fills(80), {"Der alte Brief", "", "Zeile drei"});
  rig.dir.write("BRIEF.TXT", old);
  // 40 lines against three in the old file: a save that wrote straight over it would show in the
  // bytes.
  for (int k = 0; k < 40; ++k) rig.setLine(k, "eine neue Zeile " + std::to_string(k));
  rig.state.textChanged = 1;
  rig.answer('j');
  rig.host.press(test::enter());  // the key the device error message waits for
  // The faults are switched on after the old file has been written and the answer queued, so they
  // meet saveText alone.
  if (f.writeProtect) rig.faults.setWriteProtected(true);
  if (f.fullAfter >= 0) rig.faults.setFullAfter(f.fullAfter);
  rig.textFiles.saveText("BRIEF");
  EXPECT_EQ(rig.files.operationCompleted, f.completed);
  EXPECT_EQ(rig.errors.messageNumber, f.message);
  EXPECT_EQ(rig.state.textChanged, 1);
  EXPECT_EQ(rig.dir.read("BRIEF.TXT"), old);
  std::vector<std::string> names;
  EXPECT_EQ(rig.pc.disk.list("*", names), dos::OK);
  // The disk must hold BRIEF.TXT and nothing else: a file used on the way to the new one may not
  // be left behind.
  EXPECT_EQ(names, std::vector<std::string>{"BRIEF.TXT"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedSave,
    ::testing::Values(SaveFault{"diskFullInTheRulerLine", false, 20, msg::DEVICE_ERROR, 1},
                      SaveFault{"diskFullInTheText", false, 300, msg::DEVICE_ERROR, 1},
                      SaveFault{"diskFullAtTheEndMark", false, 82 + 10 * 19 + 30 * 20, msg::DEVICE_ERROR, 1},
                      SaveFault{"writeProtected", true, -1, msg::WRITE_PROTECTED, 0}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(SaveText, AFailedSaveOfANewFileLeavesNoHalfFile) {
  TextIoRig rig;
  rig.setLine(0, "neu");
  rig.host.press(test::enter());
  // Ten bytes do not even hold the ruler line. There is no old file to fall back on in this case.
  rig.faults.setFullAfter(10);
  rig.textFiles.saveText("NEU");
  EXPECT_EQ(rig.errors.messageNumber, msg::DEVICE_ERROR);
  // Either no file or an empty one, never a part of the text.
  EXPECT_EQ(rig.dir.read("NEU.TXT"), "");
}

TEST(LoadText, AFileWithARulerSetsTheRulerMarginsAndLines) {
  TextIoRig rig;
  rig.dir.write("BRIEF.TXT", txt(MARGINS, {cp437("Grüße"), "", "   drei"}));
  rig.setLine(5, "alter Text");
  rig.state.cursorColumn = 70;
  rig.textFiles.loadText("brief");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  // The name is kept as typed and gets its extension; the file on the disk is found in spite of
  // the lower case.
  EXPECT_EQ(rig.textFiles.textFileName, "brief.TXT");
  EXPECT_EQ(rig.ruler.text(), MARGINS);
  EXPECT_EQ(rig.rulerRow(), toUtf8(MARGINS));
  EXPECT_EQ(rig.state.leftMargin, 12);
  EXPECT_EQ(rig.state.rightMargin, 65);
  EXPECT_EQ(rig.line(0), "Grüße");
  EXPECT_EQ(rig.line(1), "");
  EXPECT_EQ(rig.line(2), "   drei");
  EXPECT_EQ(rig.line(5), "");
  EXPECT_EQ(test::screenText(rig.pc.console, 2, 1, 5), "Grüße");
  EXPECT_EQ(rig.state.textChanged, 0);
  EXPECT_EQ(rig.messageLine(), rig.message(msg::FILE_LOADED));
}

TEST(LoadText, AFileWithoutARulerIsTextFromItsFirstLine) {
  TextIoRig rig;
  // A ruler that differs from the default, so that the default found after loading must have been
  // set by it.
  rig.ruler.setText(MARGINS);
  rig.dir.write("FREMD.TXT", "  Lieber Hans, hallo\r\nzweite Zeile\r\n");
  rig.textFiles.loadText("FREMD");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  EXPECT_EQ(rig.ruler.text(), fills(80));
  EXPECT_EQ(rig.state.leftMargin, 1);
  EXPECT_EQ(rig.state.rightMargin, 80);
  // The leading blanks and the comma stay: a line is taken whole and not split into items. The
  // file has no end byte either and loads all the same.
  EXPECT_EQ(rig.line(0), "  Lieber Hans, hallo");
  EXPECT_EQ(rig.line(1), "zweite Zeile");
}

TEST(LoadText, ARulerIsKnownByThreeFillCharactersInARow) {
  TextIoRig rig;
  // Two fill characters are not enough; three anywhere in the first item are.
  rig.dir.write("ZWEI.TXT", "ab" + fills(2) + "T\r\ntext\r\n");
  rig.textFiles.loadText("ZWEI");
  EXPECT_EQ(rig.buffer.lineText(0), "ab" + fills(2) + "T");
  EXPECT_EQ(rig.ruler.text(), fills(80));

  rig.dir.write("DREI.TXT", "ab" + fills(3) + "T\r\ntext\r\n");
  rig.textFiles.loadText("DREI");
  // The short ruler is filled up to the full width: 2 + 3 + 1 + 74 = 80. Its line is used up as
  // the ruler, so the text starts with the second line of the file.
  EXPECT_EQ(rig.ruler.text(), "ab" + fills(3) + "T" + fills(74));
  EXPECT_EQ(rig.line(0), "text");
}

TEST(LoadText, ReadsAtMost68LinesAndCutsLongLinesAtColumn80) {
  TextIoRig rig;
  std::string file = fills(80) + CRLF;
  for (int k = 0; k < 100; ++k)
    file += "Zeile " + std::to_string(k) + (k == 3 ? std::string(120, 'x') : "") + CRLF;
  file += END;
  rig.dir.write("LANG.TXT", file);
  rig.textFiles.loadText("LANG");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  EXPECT_EQ(rig.line(0), "Zeile 0");
  EXPECT_EQ(rig.line(3), "Zeile 3" + std::string(73, 'x'));
  EXPECT_EQ(rig.line(4), "Zeile 4");  // the rest of line 3 did not go on here
  EXPECT_EQ(rig.line(67), "Zeile 67");
  // The lines over the limit did not run on into LINE_STORE. The message is the normal one, so the
  // user is not told of the cut.
  EXPECT_EQ(rig.buffer.lineText(LINE_STORE), "");
  EXPECT_EQ(rig.messageLine(), rig.message(msg::FILE_LOADED));
}

TEST(LoadText, LineEndsOfAnyKindAndTheEndByte) {
  TextIoRig rig;
  // LF ends the ruler and "eins", CR LF ends "two", the LF after it makes an empty line, and CR
  // alone ends "drei". The end byte closes "vier" without a line break, and what follows it is
  // ignored.
  rig.dir.write("MIX.TXT", fills(80) + "\neins\ntwo\r\n\ndrei\rvier\x1a" + "nach dem Ende\r\n");
  rig.textFiles.loadText("MIX");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  EXPECT_EQ(rig.line(0), "eins");
  EXPECT_EQ(rig.line(1), "two");
  EXPECT_EQ(rig.line(2), "");
  EXPECT_EQ(rig.line(3), "drei");
  EXPECT_EQ(rig.line(4), "vier");
  EXPECT_EQ(rig.line(5), "");
  EXPECT_EQ(rig.buffer.lastUsedLine(), 4);
}

TEST(LoadText, WhatWasSavedComesBackCellForCell) {
  TextIoRig rig;
  rig.ruler.setText(MARGINS);
  for (int k = 0; k < TEXT_LINES; k += 3) rig.setLine(k, "Zeile " + std::to_string(k) + " äöüß §");
  rig.setLine(67, std::string(80, 'z'));
  std::string before;
  // The bars keep the lines apart, so a line that moved up or down changes the string even when
  // its neighbours are empty.
  for (int k = 0; k < TEXT_LINES; ++k) before += rig.buffer.lineText(k) + "|";
  rig.textFiles.saveText("RUND");
  // Ruler and text are wiped between saving and loading, so whatever is found afterwards must come
  // from the file.
  rig.ruler.resetRuler();
  rig.editor.clearText();
  rig.textFiles.loadText("RUND");
  std::string after;
  for (int k = 0; k < TEXT_LINES; ++k) after += rig.buffer.lineText(k) + "|";
  EXPECT_EQ(after, before);
  EXPECT_EQ(rig.ruler.text(), MARGINS);
}

TEST(LoadText, AChangedTextIsKeptUnlessTheUserAgrees) {
  TextIoRig rig;
  rig.dir.write("BRIEF.TXT", txt(fills(80), {"geladen"}));
  rig.setLine(0, "bearbeitet");
  rig.setLine(30, "weiter unten");
  rig.state.currentLine = 3;
  rig.state.cursorRow = 5;
  rig.state.cursorColumn = 20;
  const std::string kept = rig.textAndPlace();
  rig.state.textChanged = 1;
  rig.answer('n');
  rig.textFiles.loadText("BRIEF");
  EXPECT_EQ(rig.files.operationCompleted, 0);
  EXPECT_EQ(rig.line(0), "bearbeitet");
  EXPECT_EQ(rig.textAndPlace(), kept);  // the text was not cleared
  EXPECT_EQ(rig.state.textChanged, 1);
  // The name is taken over before the question, so it changes even though the text was kept.
  EXPECT_EQ(rig.textFiles.textFileName, "BRIEF.TXT");

  rig.answer('j');
  rig.textFiles.loadText("BRIEF");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  EXPECT_EQ(rig.line(0), "geladen");
  EXPECT_EQ(rig.state.textChanged, 0);
}

TEST(LoadText, AMissingFileIsReportedAndLeavesTheText) {
  TextIoRig rig;
  rig.setLine(0, "bleibt");
  rig.setLine(30, "auch");
  rig.state.currentLine = 3;
  rig.state.cursorRow = 5;
  rig.state.cursorColumn = 20;
  const std::string kept = rig.textAndPlace();
  rig.ruler.setText(MARGINS);
  rig.textFiles.loadText("FEHLT");
  // Unlike a missing block file, a missing text is not created. Text, cursor place and ruler stay,
  // but the name typed is the current one from now on.
  EXPECT_EQ(rig.files.operationCompleted, 0);
  EXPECT_EQ(rig.messageLine(), rig.message(msg::FILE_NOT_FOUND));
  EXPECT_EQ(rig.line(0), "bleibt");
  EXPECT_EQ(rig.textAndPlace(), kept);  // the text was not cleared
  EXPECT_EQ(rig.ruler.text(), MARGINS);
  EXPECT_EQ(rig.textFiles.textFileName, "FEHLT.TXT");
}

TEST(LoadText, AnEmptyFileCannotBeReadAsAText) {
  TextIoRig rig;
  rig.dir.write("LEER.TXT", "");
  // A file of no bytes is there and so is not reported as missing; it fails at the first read and
  // gives the device error. The empty key queue at the end shows that the message waited for this
  // key.
  rig.host.press(test::enter());  // the device error message waits for a key
  rig.textFiles.loadText("LEER");
  EXPECT_EQ(rig.files.operationCompleted, 0);
  EXPECT_EQ(rig.errors.messageNumber, msg::DEVICE_ERROR);
  EXPECT_TRUE(rig.host.keys.empty());
}

TEST(DeleteText, DeletesTheFileAndLeavesTheTextAndTheName) {
  TextIoRig rig;
  rig.dir.write("WEG.TXT", txt(fills(80), {}));
  // A name other than the one deleted, to see that deleteText, unlike saving and loading, does not
  // make its argument the current file name.
  rig.textFiles.textFileName = "BRIEF.TXT";
  rig.setLine(0, "bleibt");
  rig.answer('j');
  rig.textFiles.deleteText("WEG");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  // exists returns a status, with 0 for a file that is there, so any other value means it is gone.
  EXPECT_NE(rig.pc.disk.exists("WEG.TXT"), 0);
  EXPECT_EQ(rig.messageLine(), rig.message(msg::FILE_DELETED));
  EXPECT_EQ(rig.textFiles.textFileName, "BRIEF.TXT");
  EXPECT_EQ(rig.line(0), "bleibt");

  rig.answer('j');
  // The second call meets a disk without the file: it reports that and is not completed.
  rig.textFiles.deleteText("WEG");
  EXPECT_EQ(rig.files.operationCompleted, 0);
  EXPECT_EQ(rig.messageLine(), rig.message(msg::FILE_NOT_FOUND));
}

TEST(TextFileBytes, AreTheBytesSaveTextWrites) {
  TextIoRig rig;
  rig.ruler.setText(MARGINS);
  rig.setLine(2, "drei   ");
  rig.textFiles.saveText("GLEICH");
  // The bytes made from the buffer and the ruler must match the file on the disk in full: the
  // ruler line, two empty lines, "drei" without its blanks, and the end byte. A change to the
  // format on one side alone fails here.
  EXPECT_EQ(textFileBytes(rig.buffer, rig.ruler.text()), rig.dir.read("GLEICH.TXT"));
}

}  // namespace
}  // namespace zpa
