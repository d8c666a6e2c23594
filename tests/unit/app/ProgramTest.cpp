// The whole office program on a headless PC: start-up with the real screen
// images, the main menu, the program's end and the start failures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestHost.h"
#include "app/Program.h"
#include "platform/DiskFaults.h"
#include "platform/DosError.h"

namespace zpa::test {
namespace {

// Six items, each closed by CR LF, then the DOS end-of-text byte 0x1A. The order counts: address
// file, article file, text block file, then three values. A file with only two items is one of the
// start failures tested below.
const std::string CONFIG = "KUNDEN.ADR\r\nARTIKEL.ART\r\nBAUSTEIN.TBS\r\n .19 \r\n 0 \r\n 1 \r\n\x1A";

// An unset variable gives an empty path, which SetUp() turns into a fatal failure; GoogleTest then
// skips the test body, so nothing is copied from a wrong place.
std::filesystem::path pagesDir() {
  const char* dir = std::getenv("ZPA_PAGES_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path();
}

class ProgramTest : public ::testing::Test {
 public:  // the failure cases spoil the directory from outside
  TestHost host;
  TempDir dir;
  MachineOptions options;
  // Takes effect only in a test that hands it to the machine's disk. It is declared before pc, so
  // it outlives the machine that uses it.
  DiskFaults faults;
  // Outlives run(), whose Program is local, so that a test can still look at the screen, cursor
  // and date after the program has ended.
  std::unique_ptr<Machine> pc;

  void SetUp() override {
    ASSERT_FALSE(pagesDir().empty()) << "ZPA_PAGES_DIR must name the compiled screens (ctest sets it)";
    prepare();
  }
  // The data directory with the screen images and CONFIG.ZPA only.
  void prepare() {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
      std::filesystem::remove_all(entry);
    for (const char* name : {"START.ZPA", "MEM.ZPA"}) {
      std::filesystem::copy_file(pagesDir() / name, dir.path / name);
    }
    dir.write("CONFIG.ZPA", CONFIG);
    // Undoes what an earlier failure case changed, such as loader = false, so a test must set its
    // own options after prepare().
    options = MachineOptions{};
    options.directory = dir.path;
  }
  // Runs the program until it ends; how it ended.
  RunEnded::Why run() {
    // Each run gets a new machine with the options as they stand now, but host stays: unread keys
    // and recorded events carry over into the next run.
    pc = std::make_unique<Machine>(host, options);
    Program program(*pc);
    try {
      program.run();
    } catch (const RunEnded& ended) {
      return ended.why;
    }
    // The program ends by throwing RunEnded, so a plain return is an error. ADD_FAILURE does not
    // leave the function, hence the value after it.
    ADD_FAILURE() << "run() returned";
    return RunEnded::Why::ENDED;
  }
  // Trailing blanks are dropped, so a blank row compares equal to "".
  std::string row(int r) const {
    std::string text = screenRow(pc->console, r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  bool screenShows(const std::string& words) const {
    for (int r = 1; r <= 25; ++r) {
      if (row(r).find(words) != std::string::npos) return true;
    }
    return false;
  }
  int beeps() const {
    int n = 0;
    for (const std::string& e : host.events) n += e == "beep" ? 1 : 0;
    return n;
  }
};

TEST_F(ProgramTest, StartsToTheReadyMessageOnTheStartScreen) {
  // No key: the main menu waits in its field and the run ends there.
  EXPECT_EQ(run(), RunEnded::Why::KEYS_EXHAUSTED);
  // Row, first column and last column, both included: 12 to 77 are 66 characters, so the blanks
  // after the dots are checked too.
  EXPECT_EQ(screenText(pc->console, 21, 12, 77),
            "Ich bin nun bereit. Bitte wählen Sie  ...                         ");
  EXPECT_TRUE(screenShows("Guten Tag!"));
  EXPECT_TRUE(screenShows("1   Adressen"));
  EXPECT_TRUE(screenShows("0   Ende"));
  EXPECT_EQ(pc->console.cursorRow(), 18);
  EXPECT_EQ(pc->console.cursorColumn(), 39);
  EXPECT_TRUE(pc->console.cursorVisible());
  EXPECT_TRUE(std::filesystem::exists(dir.path / "TEST"));
  EXPECT_TRUE(host.events.empty());
}

TEST_F(ProgramTest, EscOrZeroEndsTheProgramThroughEndProgram) {
  // The second pass starts in the directory the first one left, without a new prepare().
  for (const std::vector<Key>& keys :
       {std::vector<Key>{esc()}, std::vector<Key>{Key::character('0'), enter()}}) {
    host.keys.assign(keys.begin(), keys.end());
    EXPECT_EQ(run(), RunEnded::Why::ENDED);
    // The legend of row 24 moved up to row 23, row 25 is blank, DOS continues on row 22.
    EXPECT_EQ(row(23), "        Ziffer eingeben und mit <Enter> bestätigen  ·  <ESC> beendet zPA");
    EXPECT_EQ(row(24), "");
    EXPECT_EQ(row(25), "");
    EXPECT_EQ(pc->console.cursorRow(), 22);
    EXPECT_EQ(pc->console.cursorColumn(), 1);
  }
}

TEST_F(ProgramTest, ChoiceOutOfRangeIsRefusedAndLaterPassesRunOnPage3) {
  host.type("5").press(enter());
  // Backspace clears the refused 5 before the 1 is typed. Esc leaves the address screen, and the
  // keys run out back in the main menu.
  host.press(backspace()).type("1").press(enter()).press(esc());  // the address screen, left at once
  EXPECT_EQ(run(), RunEnded::Why::KEYS_EXHAUSTED);
  EXPECT_TRUE(screenShows("H A U P T M E N Ü"));
  EXPECT_FALSE(screenShows("Guten Tag!"));
  // The choice field is empty again, with no digit left from the pass before.
  EXPECT_EQ(screenText(pc->console, 18, 39, 39), " ");
}

TEST_F(ProgramTest, TextMenuReturnsToTheMainMenu) {
  // One Esc only: a second would reach the main menu and end the run with ENDED instead.
  host.type("3").press(enter()).press(esc());
  EXPECT_EQ(run(), RunEnded::Why::KEYS_EXHAUSTED);
  EXPECT_TRUE(screenShows("H A U P T M E N Ü"));
}

TEST_F(ProgramTest, OldDateAsksForTodaysDateFirst) {
  options.year = 1980;
  host.type("24.12.1990").press(enter());
  EXPECT_EQ(run(), RunEnded::Why::KEYS_EXHAUSTED);
  EXPECT_EQ(pc->date.year(), 1990);
  // Compares the whole list, so the date is set exactly once and nothing beeps.
  EXPECT_EQ(host.events, std::vector<std::string>{"date 1990-12-24"});
  EXPECT_EQ(screenText(pc->console, 21, 12, 30), "Ich bin nun bereit.");
}

TEST_F(ProgramTest, FailedStartConditionsEndInTheFailureScreen) {
  struct Case {
    const char* what;
    // A plain function pointer suffices because the lambdas capture nothing; each gets the fixture
    // as its argument.
    void (*spoil)(ProgramTest&);
  };
  const std::vector<Case> cases = {
      {"CONFIG.ZPA missing", [](ProgramTest& t) { std::filesystem::remove(t.dir.path / "CONFIG.ZPA"); }},
      {"CONFIG.ZPA with two items",
       [](ProgramTest& t) { t.dir.write("CONFIG.ZPA", "A.ADR\r\nB.ART\r\n\x1A"); }},
      {"MEM.ZPA damaged",
       [](ProgramTest& t) {
         std::string bytes = t.dir.read("MEM.ZPA");
         // Keeps the first 20000 bytes. The case relies on the image being longer, since substr
         // would otherwise return it whole.
         t.dir.write("MEM.ZPA", bytes.substr(0, 20000));
       }},
      {"START.ZPA missing", [](ProgramTest& t) { std::filesystem::remove(t.dir.path / "START.ZPA"); }},
      {"no resident loader", [](ProgramTest& t) { t.options.loader = false; }},
      {"data directory missing", [](ProgramTest& t) { t.options.directory = t.dir.path / "fort"; }},
  };
  for (const Case& c : cases) {
    // SetUp() ran only once for all cases. The order matters: prepare() resets files and options,
    // so the spoiling must come after it.
    prepare();
    host.events.clear();
    c.spoil(*this);
    // A bait that must remain unread; it is cleared at the end of the pass so that the next case
    // again counts one key.
    host.press(esc());
    EXPECT_EQ(run(), RunEnded::Why::ENDED) << c.what;
    EXPECT_EQ(row(1), "Das Programm kann nicht gestartet werden. Folgende Ursachen sind möglich:") << c.what;
    EXPECT_EQ(row(17), "            ZPAPRG.EXE") << c.what;
    EXPECT_EQ(beeps(), 6) << c.what;
    EXPECT_EQ(host.keys.size(), 1u) << c.what << ": the failure screen reads no key";
    host.keys.clear();
  }
}

TEST_F(ProgramTest, WriteProtectedDiskIsAStartFailure) {
  // Built by hand instead of through run(), because the faults must be in place on the disk before
  // the program starts.
  pc = std::make_unique<Machine>(host, options);
  pc->disk.useFileSystem(faults);
  faults.setWriteProtected(true);
  Program program(*pc);
  EXPECT_THROW(program.run(), RunEnded);
  EXPECT_EQ(row(7), "    2. Die Diskette ist schreibgeschützt. Dann bitte den");
  // The file that a successful start leaves behind must not appear here.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "TEST"));
}

TEST_F(ProgramTest, StandardFileNamesWithADirectoryStayInsideTheDataDirectory) {
  const std::filesystem::path outside = dir.path / "aussen";
  std::filesystem::create_directory(outside);
  // The data directory lies one level down, so that the ".." names and the absolute name point to
  // places the test can inspect.
  const std::filesystem::path data = dir.path / "daten";
  std::filesystem::create_directory(data);
  for (const char* name : {"START.ZPA", "MEM.ZPA"}) std::filesystem::copy_file(dir.path / name, data / name);
  const std::filesystem::path absolute = dir.path / "A.ART";
  const std::string config =
      "../aussen/K.ADR\r\n" + absolute.string() + "\r\n..\\aussen\\B.TBS\r\n .19 \r\n 0 \r\n 1 \r\n\x1A";
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // program reads it; binary mode keeps the CR LF pairs as written.
  std::ofstream(data / "CONFIG.ZPA", std::ios::binary) << config;
  options.directory = data;
  host.type("3").press(enter()).press(esc()).press(esc());
  EXPECT_EQ(run(), RunEnded::Why::ENDED);
  EXPECT_TRUE(std::filesystem::is_empty(outside));
  EXPECT_FALSE(std::filesystem::exists(absolute));
}

TEST_F(ProgramTest, TheStartPutsRightWhatACrashLeft) {
  dir.write(".zpa-BRIEF.TXT.tmp", "halb");
  host.press(esc());
  EXPECT_EQ(run(), RunEnded::Why::ENDED);
  EXPECT_FALSE(std::filesystem::exists(dir.path / ".zpa-BRIEF.TXT.tmp"));
}

TEST_F(ProgramTest, AConfigurationNamingTheProgramsOwnFilesLeavesThemAlone) {
  // CONFIG.ZPA as the article file: the article screen writes no record into
  // it, and the program starts again afterwards.
  const std::string config = "KUNDEN.ADR\r\nCONFIG.ZPA\r\nBAUSTEIN.TBS\r\n .19 \r\n 0 \r\n 1 \r\n\x1A";
  dir.write("CONFIG.ZPA", config);
  host.type("2").press(enter()).press(Key::extended(keys::SCAN_F4));
  // With the lines below this makes 14 Enters, enough to pass the thirteen fields of an article
  // record.
  host.type("99999")
      .press(enter())
      .type("Testartikel")
      .press(enter())
      .press(enter())
      .type("1.5")
      .press(enter());
  host.press(enter()).type("Lieferant").press(enter());
  for (int i = 0; i < 8; ++i) host.press(enter());
  host.press(esc()).press(esc());
  EXPECT_EQ(run(), RunEnded::Why::ENDED);
  EXPECT_EQ(dir.read("CONFIG.ZPA"), config);
  // Keys left over from the first run would otherwise steer the second, which has to stop waiting
  // in the main menu.
  host.keys.clear();
  EXPECT_EQ(run(), RunEnded::Why::KEYS_EXHAUSTED);
  EXPECT_EQ(screenText(pc->console, 21, 12, 30), "Ich bin nun bereit.");
}

}  // namespace
}  // namespace zpa::test
