/*
 * Checks how an unsaved text is rescued when a run ends without saving it. The file is written in
 * two ways, writeEmergencyFile through the rig's disk with its fault settings and
 * createEmergencyFile through a bare directory descriptor, and both must choose names and report
 * results alike. The later tests queue keys, let runTextMenu stop when the keys run out, and then
 * call owners.emergencySave. Where crashText is called it comes before that save, and its bytes
 * must equal the file's. The fixture's directory dir outlasts a rig within a test, so loops over
 * cases have to empty it themselves.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <functional>

#include "EditorFixture.h"
#include "editor/EmergencySave.h"
#include "platform/DosError.h"

namespace zpa::test {
namespace {

using namespace keys;

const Key RIGHT = Key::extended(SCAN_RIGHT);

TEST(EmergencyFileName, NumberedNamesStayWithinEightCharacters) {
  // The number eats into the stem from the right once seven letters and the digits exceed eight
  // characters: 9 still fits behind NOTFALL, 10 leaves NOTFAL, 999 leaves NOTFA.
  EXPECT_EQ(emergencyFileName(0), "NOTFALL.TXT");
  EXPECT_EQ(emergencyFileName(1), "NOTFALL1.TXT");
  EXPECT_EQ(emergencyFileName(9), "NOTFALL9.TXT");
  EXPECT_EQ(emergencyFileName(10), "NOTFAL10.TXT");
  EXPECT_EQ(emergencyFileName(999), "NOTFA999.TXT");
}

class EmergencySaveTest : public EditorTest {
 protected:
  // Sorted, because directory_iterator gives no fixed order and the tests compare whole lists.
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A rescued file begins with the ruler line, so expected contents take it from the current rig,
  // unconverted, instead of a literal.
  std::string ruler() { return rig().owners.ruler.text() + "\r\n"; }
};

TEST_F(EmergencySaveTest, WritesBesideExistingFilesAndNeverOverThem) {
  dir.write("NOTFALL.TXT", "eins");
  // Written in small letters on purpose: the host may keep the two spellings apart as different
  // files, yet number 1 counts as taken and the save moves on to 2.
  dir.write("notfall1.txt", "zwei");
  const EmergencyOutcome saved = writeEmergencyFile(rig().pc.disk, "Text");
  EXPECT_EQ(saved.kind, EmergencyOutcome::Kind::SAVED);
  EXPECT_STREQ(saved.name.data(), "NOTFALL2.TXT");
  EXPECT_EQ(dir.read("NOTFALL.TXT"), "eins");
  EXPECT_EQ(dir.read("notfall1.txt"), "zwei");
  EXPECT_EQ(dir.read("NOTFALL2.TXT"), "Text");
}

// A name that is taken in any way - a directory, a link to one, a link that
// leads nowhere or out of the directory, the same name in other letters - is
// passed over; nothing is written through a link.
TEST_F(EmergencySaveTest, ANameTakenByADirectoryOrALinkIsPassedOver) {
  namespace fs = std::filesystem;
  // The links point into a second directory, so anything written through one would turn up there.
  TempDir outside;
  struct Case {
    const char* what;
    // Called only inside the loop, after dir has been emptied; running the setups earlier would
    // make them collide on the one name NOTFALL.TXT.
    std::function<void()> plant;
  };
  const std::vector<Case> cases = {
      {"directory", [&] { fs::create_directory(dir.path / "NOTFALL.TXT"); }},
      {"link to a directory", [&] { fs::create_directory_symlink(outside.path, dir.path / "NOTFALL.TXT"); }},
      {"dangling link", [&] { fs::create_symlink(outside.path / "planted.txt", dir.path / "NOTFALL.TXT"); }},
      {"link to a file outside",
       [&] {
         outside.write("victim.txt", "fremd");
         fs::create_symlink(outside.path / "victim.txt", dir.path / "NOTFALL.TXT");
       }},
      {"other letters", [&] { dir.write("Notfall.Txt", "alt"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all on a symbolic link removes the link and not its target, so victim.txt outlives
    // the round that planted it.
    for (const auto& entry : fs::directory_iterator(dir.path)) fs::remove_all(entry.path());
    c.plant();
    const EmergencyOutcome saved = writeEmergencyFile(rig().pc.disk, "Text");
    EXPECT_EQ(saved.kind, EmergencyOutcome::Kind::SAVED);
    EXPECT_STREQ(saved.name.data(), "NOTFALL1.TXT");
    EXPECT_EQ(dir.read("NOTFALL1.TXT"), "Text");
    // Creating a file through the dangling link would have brought this one into being.
    EXPECT_FALSE(fs::exists(outside.path / "planted.txt"));
    // The victim exists only from the fourth case on; before that there is nothing to compare.
    if (fs::exists(outside.path / "victim.txt")) {
      EXPECT_EQ(outside.read("victim.txt"), "fremd");
    }
  }
}

// The crash handler's way: a directory descriptor and calls a signal handler
// may make, and the same choice of name.
TEST_F(EmergencySaveTest, TheCrashPathWritesTheFirstFreeNameThroughTheDirectory) {
  dir.write("NOTFALL.TXT", "eins");
  // The target does not exist, so a check that follows the link would take NOTFALL1.TXT for free.
  // The link itself must count, which makes number 2 the first free name.
  std::filesystem::create_symlink(dir.path / "elsewhere.txt", dir.path / "NOTFALL1.TXT");
  const int directory = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  const EmergencyOutcome saved = createEmergencyFile(directory, "Text");
  ::close(directory);
  EXPECT_EQ(saved.kind, EmergencyOutcome::Kind::SAVED);
  EXPECT_STREQ(saved.name.data(), "NOTFALL2.TXT");
  EXPECT_EQ(dir.read("NOTFALL2.TXT"), "Text");
  EXPECT_EQ(dir.read("NOTFALL.TXT"), "eins");
  // Would exist if the open had followed the link NOTFALL1.TXT.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "elsewhere.txt"));
}

TEST_F(EmergencySaveTest, AFailedWriteIsReportedNotThrown) {
  // Stays on to the end of the test, so the direct call and the later save of typed text both run
  // into it.
  rig().faults.setWriteProtected(true);
  const EmergencyOutcome refused = writeEmergencyFile(rig().pc.disk, "Text");
  EXPECT_EQ(refused.kind, EmergencyOutcome::Kind::FAILED);
  EXPECT_EQ(refused.error, dos::WRITE_PROTECTED);
  EXPECT_TRUE(files().empty());

  press({enter()});
  type("verloren");
  // False, because the keys run out with the editor still open and "verloren" unsaved.
  ASSERT_FALSE(runTextMenu());
  rig().owners.emergencySave();  // quietly nothing: no message, no key wanted
  EXPECT_TRUE(files().empty());
  EXPECT_EQ(trimmed(cells(21, 12, 77)), "");
}

// A full disk: a rescue of which nothing could be written leaves no file, one
// cut short keeps its part; the outcome says which, for the line after the run.
// Through the disk (its budget of bytes) and through the crash handler's calls
// (a file size limit, which the kernel enforces at the write as it does a full disk).
TEST_F(EmergencySaveTest, AFullDiskLeavesNoEmptyFileAndSaysWhatWasKept) {
  // Fifteen characters: room 0 takes nothing, room 9 takes exactly "Wichtiger", room 100 takes it
  // all.
  const std::string text = "Wichtiger Brief";
  struct Case {
    long room;  // bytes the disk still takes
    EmergencyOutcome::Kind kind;
    const char* line;
  };
  const Case cases[] = {
      {0, EmergencyOutcome::Kind::FAILED,
       "zpaprg: Text konnte nicht gesichert werden: die Platte ist voll\n"},
      {9, EmergencyOutcome::Kind::PARTLY,
       "zpaprg: Text nur zum Teil gesichert in /daten/NOTFALL.TXT (die Platte ist voll)\n"},
      {100, EmergencyOutcome::Kind::SAVED, "zpaprg: Text gesichert in /daten/NOTFALL.TXT\n"},
  };
  // Used for both ways of writing. It empties the directory at the end, or the next case would
  // find NOTFALL.TXT taken and save as NOTFALL1.TXT.
  const auto expect = [&](const Case& c, const EmergencyOutcome& outcome) {
    EXPECT_EQ(outcome.kind, c.kind);
    std::array<char, EMERGENCY_REPORT_SIZE> line{};
    // The function fills the caller's buffer and returns the length; the view is bounded by that
    // length, not by a terminator. "/daten" appears only in the wording and need not exist.
    EXPECT_EQ(std::string_view(line.data(), describeEmergencyOutcome(outcome, "/daten", line)), c.line);
    if (c.kind == EmergencyOutcome::Kind::FAILED) {
      EXPECT_TRUE(files().empty());
    } else {
      // substr stops at the end of the text, so room 100 compares all 15 characters and room 9 the
      // first nine.
      EXPECT_EQ(dir.read("NOTFALL.TXT"), text.substr(0, static_cast<std::size_t>(c.room)));
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
      std::filesystem::remove(entry.path());
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("disk with room for " + std::to_string(c.room));
    rig().faults.setFullAfter(c.room);
    expect(c, writeEmergencyFile(rig().pc.disk, text));
    rig().faults.setFullAfter(std::nullopt);
  }
  const int directory = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // The default action of SIGXFSZ ends the process, which would take the whole test program down
  // at the first write over the limit.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
  // A write that crosses the limit is cut at it, and the next one fails: limit 9 keeps nine bytes,
  // limit 0 refuses the first byte.
  for (const Case& c : cases) {
    SCOPED_TRACE("crash path, file limit " + std::to_string(c.room));
    // Only the soft limit is lowered. A lowered hard limit could not be raised again without
    // privileges, and restoring the old values would fail.
    const rlimit limit{static_cast<rlim_t>(c.room), before.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The limit holds for the whole process, so nothing but this call runs under it; it is lifted
    // before expect, whose failure output may itself go to a file.
    const EmergencyOutcome outcome = createEmergencyFile(directory, text);
    ::setrlimit(RLIMIT_FSIZE, &before);
    expect(c, outcome);
  }
  ::signal(SIGXFSZ, oldHandler);
  ::close(directory);
}

// The outcome reaches the one who ends the run; a second try after a failure
// writes again, after a success it does not.
TEST_F(EmergencySaveTest, TheSaveTellsHowItWent) {
  press({enter()});
  type("verloren?");
  ASSERT_FALSE(runTextMenu());
  rig().faults.setFullAfter(0);
  EXPECT_EQ(rig().owners.emergencySave().kind, EmergencyOutcome::Kind::FAILED);
  EXPECT_TRUE(files().empty());
  rig().faults.setFullAfter(std::nullopt);
  const EmergencyOutcome saved = rig().owners.emergencySave();
  EXPECT_EQ(saved.kind, EmergencyOutcome::Kind::SAVED);
  EXPECT_STREQ(saved.name.data(), "NOTFALL.TXT");
  // Still answers SAVED although nothing is written: a second writing would have found NOTFALL.TXT
  // taken and added NOTFALL1.TXT to the list below.
  EXPECT_EQ(rig().owners.emergencySave().kind, EmergencyOutcome::Kind::SAVED);
  EXPECT_EQ(files(), std::vector<std::string>{"NOTFALL.TXT"});
}

TEST_F(EmergencySaveTest, TextTypedInTheEditorIsRescued) {
  press({enter()});  // "Text"
  type("Sehr geehrte Frau Muster,");
  press(Key::extended(SCAN_DOWN), 30);
  type("Mit freundlichen Grüßen");
  ASSERT_FALSE(runTextMenu());  // the terminal goes away in the editor
  EXPECT_TRUE(rig().owners.textChanged());
  std::array<char, EMERGENCY_TEXT_SIZE> crash{};
  const std::size_t crashLength = rig().owners.crashText(crash);
  rig().owners.emergencySave();
  EXPECT_EQ(files(), std::vector<std::string>{"NOTFALL.TXT"});
  std::string expected = ruler() + cp437("Sehr geehrte Frau Muster,") + "\r\n";
  for (int k = 1; k < 30; ++k) expected += "\r\n";
  expected += std::string(25, ' ') + cp437("Mit freundlichen Grüßen") + "\r\n\x1A";
  EXPECT_EQ(dir.read("NOTFALL.TXT"), expected);
  EXPECT_EQ(std::string(crash.data(), crashLength), expected);

  rig().owners.emergencySave();  // once is enough
  EXPECT_EQ(files().size(), 1u);
}

TEST_F(EmergencySaveTest, WhereTheRunEndsDecidesWhetherThereIsAnythingToRescue) {
  struct Case {
    const char* where;
    std::vector<Key> keys;
    bool rescued;
  };
  const Key F9 = fkey(9);
  // The key list alone decides where the run stops. Of the cases that type an x, only two need no
  // rescue: the menu left with 'j', and the text saved under the name A.
  const std::vector<Case> cases = {
      {"never in the text menu", {}, false},
      {"menu, nothing edited", {ch(' ')}, false},
      {"editor, nothing typed", {enter()}, false},
      {"editor, typed", {enter(), ch('x')}, true},
      {"menu after a visit of the editor", {enter(), ch('x'), esc()}, true},
      {"editor, second visit, nothing typed", {enter(), ch('x'), esc(), enter()}, true},
      {"help page", {enter(), ch('x'), F9}, true},
      {"asked whether the text is saved", {enter(), ch('x'), esc(), esc()}, true},
      {"asked whether to delete", {enter(), ch('x'), altF(2)}, true},
      {"text menu left", {enter(), ch('x'), esc(), esc(), ch('j'), enter()}, false},
      {"after saving", {enter(), ch('x'), esc(), RIGHT, enter(), RIGHT, enter(), ch('A'), enter()}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // A new rig for each case; otherwise the change flag and an earlier save would carry over. The
    // keys go to host, which is not part of the rig.
    rig_.reset();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
      std::filesystem::remove(entry.path());
    for (Key k : c.keys) host.press(k);
    // The result stays unchecked because the lists end in different places. Without keys the menu
    // is not entered at all.
    if (!c.keys.empty()) runTextMenu();
    // What a crash handler would write, composed before the save touches anything.
    std::array<char, EMERGENCY_TEXT_SIZE> crash{};
    const std::size_t crashLength = rig().owners.crashText(crash);
    rig().owners.emergencySave();
    const bool written = std::filesystem::exists(dir.path / "NOTFALL.TXT");
    EXPECT_EQ(written, c.rescued);
    if (written) {
      EXPECT_EQ(dir.read("NOTFALL.TXT"), ruler() + "x\r\n\x1A");
      EXPECT_EQ(std::string(crash.data(), crashLength), ruler() + "x\r\n\x1A");
    } else {
      EXPECT_EQ(crashLength, 0u);
    }
  }
}

TEST_F(EmergencySaveTest, AScreenOverTheWindowDoesNotEndUpInTheText) {
  // Runs on F1 and paints over the text. "Meier" lands in row 2, where the window shows "Brief".
  // No key is left for the wait, so the run ends with this screen still up.
  rig().owners.editor.hooks.addressScreen = [this] {
    console().clearScreen();
    console().print("Adressen");
    console().locate(2, 1);
    console().print("Meier");
    rig().pc.keyboard.wait();
  };
  press({enter()});
  type("Brief");
  press({fkey(1)});
  ASSERT_FALSE(runTextMenu());
  std::array<char, EMERGENCY_TEXT_SIZE> crash{};
  const std::size_t crashLength = rig().owners.crashText(crash);
  rig().owners.emergencySave();
  EXPECT_EQ(dir.read("NOTFALL.TXT"), ruler() + "Brief\r\n\x1A");
  EXPECT_EQ(std::string(crash.data(), crashLength), ruler() + "Brief\r\n\x1A");
}

TEST_F(EmergencySaveTest, TheRescuedFileLoadsBackAsText) {
  press({enter()});
  type("gerettet");
  ASSERT_FALSE(runTextMenu());
  rig().owners.emergencySave();

  // The first editor and its buffer are gone, so the text can come only from the file in dir.
  rig_.reset();
  press(Key::extended(SCAN_RIGHT), 1);
  press({enter(), enter()});  // Textdatei, Laden
  type("NOTFALL");
  press({enter()});
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(line(0), "gerettet");
  EXPECT_EQ(state().textChanged, 0);
}

}  // namespace
}  // namespace zpa::test
