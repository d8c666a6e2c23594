/*
 * These tests drive the file dialogs with scripted keys and then read the simulated screen, the
 * message line and a real directory. FileNameTest covers the file name prompt on row 25, from
 * typed names to a choice out of the directory list. FileCheckTest covers the questions asked
 * before a file is overwritten or deleted. Keys are queued before the call that consumes them.
 * Where a test expects returns() to be false, the dialog was still waiting when the keys ran out,
 * and its screen can be checked in that state.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DialogFixture.h"
#include "base/Messages.h"
#include "dialog/FileDialogs.h"
#include "platform/DosError.h"

namespace zpa::test {
namespace {

class FileNameTest : public DialogTest {
 protected:
  // The keys are queued behind those still waiting, so a test that asks repeatedly clears
  // host.keys first. The parameter order differs from askFileName, which takes the extension
  // before the default name.
  FileNameAnswer ask(std::string_view keys, std::string_view defaultName = "",
                     std::string_view extension = ".TXT") {
    press(keys);
    return rig.files.askFileName(extension, defaultName);
  }
  // Reads columns 12 to 19, the eight cells of the name, so shorter names come back padded:
  // ANGEBOT is seen with one blank behind it.
  std::string field() { return text(25, 12, 19); }
};

TEST_F(FileNameTest, RowTwentyFiveLayout) {
  EXPECT_FALSE(returns([&] { ask(""); }));
  EXPECT_EQ(text(25, 1, 80),
            "Dateiname:                  <F9>  Verzeichnis zur Auswahl     <ESC>  Abbrechen  ");
  EXPECT_EQ(console().attrAt(25, 1), 0x07);
  // The inverse stretch takes in a blank on either side of the key name: <F9> fills columns 29 to
  // 32 and 0x70 runs from 28 to 33. Likewise <ESC> fills 63 to 67 and 0x70 runs from 62 to 68.
  EXPECT_EQ(console().attrAt(25, 28), 0x70);
  EXPECT_EQ(console().attrAt(25, 33), 0x70);
  EXPECT_EQ(console().attrAt(25, 35), 0x07);
  EXPECT_EQ(console().attrAt(25, 62), 0x70);
  EXPECT_EQ(console().attrAt(25, 68), 0x70);
  EXPECT_EQ(console().attrAt(25, 70), 0x07);
  for (int c = 12; c <= 19; ++c) EXPECT_EQ(console().attrAt(25, c), 0x70);
  EXPECT_EQ(console().cursorRow(), 25);
  EXPECT_EQ(console().cursorColumn(), 12);
}

// A default name is cut at its first point, so A.B.TXT offers A. One without a point offers
// nothing: BRIEF leaves the field blank. That case follows BRIEF.TXT, so its blanks also show that
// the name from the previous call is gone.
TEST_F(FileNameTest, DefaultNameBeforeItsPoint) {
  struct Case {
    const char* defaultName;
    const char* shown;
  } const cases[] = {
      {"BRIEF.TXT", "BRIEF   "}, {"BRIEF", "        "}, {"", "        "}, {"A.B.TXT", "A       "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultName);
    host.keys.clear();
    EXPECT_FALSE(returns([&] { ask("", c.defaultName); }));
    EXPECT_EQ(field(), c.shown);
  }
  host.keys.clear();
  const FileNameAnswer answer = ask("<Enter>", "BRIEF.TXT");
  EXPECT_FALSE(answer.cancelled);
  EXPECT_EQ(answer.baseName, "BRIEF");
}

TEST_F(FileNameTest, TypedNameInCapitals) {
  const FileNameAnswer answer = ask("angebot<Enter>");
  EXPECT_FALSE(answer.cancelled);
  EXPECT_EQ(answer.baseName, "ANGEBOT");
  EXPECT_EQ(field(), "ANGEBOT ");
}

// Enter on an empty field does not end the call: it shows the message and waits for more keys.
TEST_F(FileNameTest, EmptyNameIsNotTaken) {
  EXPECT_FALSE(returns([&] { ask("<Enter>"); }));
  EXPECT_EQ(messageLine(), messageText(msg::INPUT_REQUIRED));
}

TEST_F(FileNameTest, WildcardOnEnterGoesBackToTheField) {
  EXPECT_FALSE(returns([&] { ask("B*<Enter>"); }));
  EXPECT_EQ(messageLine(), messageText(msg::WILDCARD_IN_NAME));
  EXPECT_EQ(field(), "B*      ");
  EXPECT_EQ(console().cursorColumn(), 12);
  host.keys.clear();
  // Ctrl-End empties the field from the cursor on, so the answer is NEU whether or not B* still
  // stands there when the second call starts.
  const FileNameAnswer answer = ask("<C-End>NEU<Enter>");
  EXPECT_EQ(answer.baseName, "NEU");
}

TEST_F(FileNameTest, EscapeCancels) {
  const FileNameAnswer answer = ask("BRI<Esc>");
  EXPECT_TRUE(answer.cancelled);
}

// None of the keys between A and B ends the prompt, but each brings the cursor back to the first
// cell or leaves it there by the time B is typed. B therefore overwrites A instead of following
// it. Tab then accepts the name as Enter does.
TEST_F(FileNameTest, OtherExitKeysKeepEditing) {
  const FileNameAnswer answer = ask("A<Up><Home><End><PgUp><PgDn><F1><F10><S-Tab>B<Tab>");
  EXPECT_FALSE(answer.cancelled);
  EXPECT_EQ(answer.baseName, "B");
}

TEST_F(FileNameTest, DirectoryChoiceAcceptsAtOnce) {
  dir.write("ANGEBOT.TXT", "");
  dir.write("BRIEF.TXT", "");
  dir.write("BRIEF.TAB", "");
  for (const char* keys : {"*<F9><Right><Enter>", "<F9><Right><Enter>"}) {
    SCOPED_TRACE(keys);
    host.keys.clear();
    // Blanks the BRIEF left by the first round, so that the name found in the field afterwards
    // must come from this round's choice.
    put(25, 12, "        ");
    const FileNameAnswer answer = ask(keys);
    EXPECT_FALSE(answer.cancelled);
    EXPECT_EQ(answer.baseName, "BRIEF");
    EXPECT_EQ(field(), "BRIEF   ");
    EXPECT_EQ(console().attrAt(25, 12), 0x07);
    EXPECT_TRUE(host.keys.empty());
  }
}

// The entered pattern is joined with the extension: B* lists the two .TXT names with B, while
// ANGEBOT.TXT fails on the name and BAUM.TAB on the extension.
TEST_F(FileNameTest, PatternFromTheEnteredWildcards) {
  dir.write("ANGEBOT.TXT", "");
  dir.write("BRIEF.TXT", "");
  dir.write("BUCH.TXT", "");
  dir.write("BAUM.TAB", "");
  EXPECT_FALSE(returns([&] { ask("B*<F9>"); }));
  EXPECT_EQ(trimmed(text(1, 1, 80)), "BRIEF   .TXT BUCH    .TXT");
  host.keys.clear();
  // Without wildcards the entered text does not narrow the list.
  EXPECT_FALSE(returns([&] { ask("<C-End>BUCH<F9>"); }));
  EXPECT_EQ(trimmed(text(1, 1, 80)), "ANGEBOT .TXT BRIEF   .TXT BUCH    .TXT");
}

TEST_F(FileNameTest, EscapeInTheListReturnsToTheField) {
  dir.write("BRIEF.TXT", "");
  // Back from the list, X is still in the field. Ctrl-Right moves behind it so that Y is appended;
  // without that key Y would overwrite X in the first cell.
  const FileNameAnswer answer = ask("X<F9><Esc><C-Right>Y<Enter>");
  EXPECT_FALSE(answer.cancelled);
  EXPECT_EQ(answer.baseName, "XY");
  EXPECT_EQ(trimmed(text(25, 1, 11)), "Dateiname:");
}

// The only file has another extension, so the list would be empty. F9 then ends the whole prompt
// as cancelled instead of returning to the field.
TEST_F(FileNameTest, NoFilesToListCancelsAndSaysSo) {
  dir.write("BRIEF.TAB", "");
  const FileNameAnswer answer = ask("<F9>");
  EXPECT_TRUE(answer.cancelled);
  EXPECT_EQ(messageLine(), messageText(msg::NO_SUCH_FILES));
}

class FileCheckTest : public DialogTest {
 protected:
  // Looks in the host directory itself, so the answer does not depend on the dialog code being
  // tested.
  bool exists(const char* name) { return std::filesystem::exists(dir.path / name); }
};

// No keys are queued, so a question could not be answered here. The new file is left behind empty,
// ready for the save.
TEST_F(FileCheckTest, PrepareCreatesAMissingFileWithoutAQuestion) {
  EXPECT_TRUE(rig.files.prepareOutputFile("NEU.TXT"));
  EXPECT_TRUE(exists("NEU.TXT"));
  EXPECT_EQ(dir.read("NEU.TXT"), "");
  EXPECT_EQ(messageLine(), "");
}

// Enter alone accepts the default letter of the question, which is n for overwriting. The old text
// must survive byte for byte, including its closing 0x1A.
TEST_F(FileCheckTest, PrepareAsksBeforeAnExistingFileAndNoKeepsIt) {
  dir.write("ALT.TXT", "alter Text\r\n\x1A");
  press("<Enter>");
  EXPECT_FALSE(rig.files.prepareOutputFile("ALT.TXT"));
  EXPECT_EQ(dir.read("ALT.TXT"), "alter Text\r\n\x1A");
  EXPECT_EQ(rig.messages.answerYes, 0);
}

TEST_F(FileCheckTest, PrepareQuestionText) {
  dir.write("ALT.TXT", "x");
  EXPECT_FALSE(returns([&] { rig.files.prepareOutputFile("ALT.TXT"); }));
  EXPECT_EQ(messageLine(), messageText(msg::ASK_OVERWRITE));
}

// The save that follows writes a replacement and commits it when complete, so
// the yes answer must not empty the old file: a failed save would lose it.
TEST_F(FileCheckTest, PrepareYesLeavesTheOldFileWhole) {
  dir.write("ALT.TXT", "alter Text\r\n\x1A");
  press("j<Enter>");
  EXPECT_TRUE(rig.files.prepareOutputFile("alt.txt"));
  EXPECT_EQ(dir.read("ALT.TXT"), "alter Text\r\n\x1A");
  // One directory entry means that the lower-case name was matched to ALT.TXT and that no second
  // file was made beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST_F(FileCheckTest, PrepareWithADirectoryThatCannotBeReadNeitherAsksNorMakesAFile) {
  // Whether ALT.TXT is there cannot be told: taking the name for a free one
  // would have the save replace the old text without the question.
  dir.write("alt.txt", "alter Text\r\n\x1A");
  rig.faults.failDirectoryReads(dos::DEVICE_IO_ERROR);
  press("<Enter>");  // for the device error's wait; a question would take it as no
  EXPECT_FALSE(rig.files.prepareOutputFile("ALT.TXT"));
  rig.faults.failDirectoryReads(std::nullopt);
  EXPECT_EQ(dir.read("alt.txt"), "alter Text\r\n\x1A");
  // A host that ignores case finds the file under both names, so finding ALT.TXT proves nothing by
  // itself. The check fails only when the upper-case name exists and the lower-case one is gone.
  EXPECT_FALSE(exists("ALT.TXT") && !exists("alt.txt"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST_F(FileCheckTest, PrepareOnAWriteProtectedDisk) {
  rig.faults.setWriteProtected(true);
  EXPECT_FALSE(rig.files.prepareOutputFile("NEU.TXT"));
  EXPECT_EQ(messageLine(), messageText(msg::WRITE_PROTECTED));
  EXPECT_FALSE(exists("NEU.TXT"));

  // The fixture writes straight to the host directory, so the simulated write protection does not
  // stop it.
  dir.write("ALT.TXT", "alt");
  press("j<Enter>");
  EXPECT_FALSE(rig.files.prepareOutputFile("ALT.TXT"));
  EXPECT_EQ(messageLine(), messageText(msg::WRITE_PROTECTED));
  // Although j was typed, a refused write must leave answerYes at 0, so that a caller looking at
  // it does not go on to save.
  EXPECT_EQ(rig.messages.answerYes, 0);
  EXPECT_EQ(dir.read("ALT.TXT"), "alt");
}

// The file is opened through the rig's disk, with a record length of 6 to match its six bytes.
// While that handle is open, even a yes must not release the file for output.
TEST_F(FileCheckTest, PrepareForAFileHeldOpen) {
  dir.write("OFFEN.ADR", "record");
  int handle = 0;
  ASSERT_EQ(rig.pc.disk.open("OFFEN.ADR", OpenMode::RANDOM, handle, 6), dos::OK);
  press("j<Enter>");
  EXPECT_FALSE(rig.files.prepareOutputFile("OFFEN.ADR"));
  EXPECT_EQ(messageLine(), messageText(msg::UNKNOWN_ERROR));
  EXPECT_EQ(rig.pc.disk.close(handle), dos::OK);
  EXPECT_EQ(dir.read("OFFEN.ADR"), "record");
}

TEST_F(FileCheckTest, FileExists) {
  dir.write("DA.TBS", "");
  EXPECT_TRUE(rig.files.fileExists("DA.TBS"));
  EXPECT_EQ(messageLine(), "");
  // Set to 1 beforehand so that the 0 below must have been written by the failed lookup. A yes
  // left from an earlier question must not outlive a missing file.
  rig.messages.answerYes = 1;
  EXPECT_FALSE(rig.files.fileExists("WEG.TBS"));
  EXPECT_EQ(messageLine(), messageText(msg::FILE_NOT_FOUND));
  EXPECT_EQ(rig.messages.answerYes, 0);
}

// operationCompleted tells the caller whether the file was deleted: it is 0 after the default no
// and 1 after a yes that succeeded.
TEST_F(FileCheckTest, DeleteOnlyAfterYes) {
  dir.write("BRIEF.TXT", "x");
  press("<Enter>");
  rig.files.askAndDeleteFile("BRIEF.TXT");
  EXPECT_EQ(rig.files.operationCompleted, 0);
  EXPECT_TRUE(exists("BRIEF.TXT"));

  press("j<Enter>");
  rig.files.askAndDeleteFile("BRIEF.TXT");
  EXPECT_EQ(rig.files.operationCompleted, 1);
  EXPECT_FALSE(exists("BRIEF.TXT"));
  EXPECT_EQ(messageLine(), messageText(msg::FILE_DELETED));
}

// X.TXT does not exist, yet the question appears: a missing file is reported after the yes, as the
// next test shows.
TEST_F(FileCheckTest, DeleteQuestionText) {
  EXPECT_FALSE(returns([&] { rig.files.askAndDeleteFile("X.TXT"); }));
  EXPECT_EQ(messageLine(), messageText(msg::ASK_DELETE));
}

// Each stage answers yes and fails for another reason: the file is missing, held open, or on a
// protected disk. Each has its own message, and operationCompleted must be 0 every time.
TEST_F(FileCheckTest, DeleteFailures) {
  press("j<Enter>");
  rig.files.askAndDeleteFile("WEG.TXT");
  EXPECT_EQ(rig.files.operationCompleted, 0);
  EXPECT_EQ(messageLine(), messageText(msg::FILE_NOT_FOUND));

  dir.write("OFFEN.ADR", "r");
  int handle = 0;
  ASSERT_EQ(rig.pc.disk.open("OFFEN.ADR", OpenMode::RANDOM, handle, 1), dos::OK);
  press("j<Enter>");
  rig.files.askAndDeleteFile("OFFEN.ADR");
  EXPECT_EQ(rig.files.operationCompleted, 0);
  EXPECT_EQ(messageLine(), messageText(msg::MAY_NOT_DELETE));
  EXPECT_TRUE(exists("OFFEN.ADR"));
  EXPECT_EQ(rig.pc.disk.close(handle), dos::OK);

  // The handle was closed above, so the write protection is the one obstacle left for this
  // deletion.
  rig.faults.setWriteProtected(true);
  press("j<Enter>");
  rig.files.askAndDeleteFile("OFFEN.ADR");
  EXPECT_EQ(rig.files.operationCompleted, 0);
  EXPECT_EQ(messageLine(), messageText(msg::WRITE_PROTECTED));
  EXPECT_TRUE(exists("OFFEN.ADR"));
}

}  // namespace
}  // namespace zpa::test
