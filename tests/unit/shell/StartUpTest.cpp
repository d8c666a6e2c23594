/*
 * Runs the shell's start-up and program end on a simulated machine over a temporary data
 * directory, and checks the screen, the memory, the files and the order of the loader calls. A
 * test writes the data files, may spoil one condition, then lets startUp() build the machine and
 * run the shell with recording loaders. The end of the program arrives as a RunEnded exception,
 * which startUp() turns into true. A rig builds its machine once and keeps its calls and beeps, so
 * the table tests make a new one for each case.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "MachineFixture.h"
#include "base/Messages.h"
#include "dialog/MessageLine.h"
#include "platform/DosError.h"
#include "shell/ProgramShell.h"

namespace zpa::test {
namespace {

// Row r of the screen is compared with entry r - 1, so the 17 entries fill rows 1 to 17. Twelve
// blanks put the Z of ZPAPRG.EXE in column 13, where WatchingHost looks for it.
const std::vector<std::string> FAILURE_SCREEN = {
    "Das Programm kann nicht gestartet werden. Folgende Ursachen sind möglich:",
    "",
    "    1. Das Programm wurde nicht ordnungsgemäß gestartet.",
    "       (Es ist über die Batchdatei  ZPA.BAT  von DOS aus durch",
    "       das Kommando ZPA zu starten.)",
    "",
    "    2. Die Diskette ist schreibgeschützt. Dann bitte den",
    "       Schreibschutz entfernen.",
    "",
    "    3. Für das Programm erforderliche Dateien befinden sich",
    "       nicht auf der Diskette bzw. nicht im aktuellen Verzeichnis.",
    "       Es handelt sich dabei vor allen um die Dateien:",
    "",
    "            MEM.ZPA",
    "            START.ZPA",
    "            CONFIG.ZPA",
    "            ZPAPRG.EXE",
};

// Records each beep with whether the failure text stood on the screen by then.
class WatchingHost : public TestHost {
 public:
  const Console* console = nullptr;
  void beep() override {
    // Needs the first letter of both the first and the last text row, so a half-written screen
    // does not count.
    const bool textShown =
        console != nullptr && console->charAt(1, 1) == 'D' && console->charAt(17, 13) == 'Z';
    events.push_back(textShown ? "beep after text" : "beep before text");
  }
};

// A shell over a fresh data directory, with loaders that record their calls.
struct StartUpRig {
  // The order matters: members go from the last up, so the shell is destroyed before the parts it
  // was made from, and the machine before its host.
  WatchingHost host;
  TempDir dir;
  MachineOptions options;
  DiskFaults faults;
  std::unique_ptr<Machine> pc;
  std::unique_ptr<Configuration> configuration;
  std::unique_ptr<ScreenPageStore> pages;
  std::unique_ptr<MessageLine> messages;
  std::unique_ptr<ProgramShell> shell;
  std::vector<std::string> calls;
  bool askDate = false;

  // Works once; later calls return at the first line. A case that sets a memory word calls it
  // early, and the call in startUp() then leaves that word alone. Options must be set before the
  // first call.
  void build() {
    if (pc) return;
    if (options.directory == ".") options.directory = dir.path;
    pc = std::make_unique<Machine>(host, options);
    pc->disk.useFileSystem(faults);
    host.console = &pc->console;
    configuration = std::make_unique<Configuration>();
    pages = std::make_unique<ScreenPageStore>(*pc);
    messages = std::make_unique<MessageLine>(*pc, *configuration);
    shell = std::make_unique<ProgramShell>(*pc, *pages, *messages, *configuration);
  }
  // START.ZPA shows 'S' cells, MEM.ZPA pages 'A' + n.
  void writeStartFiles() {
    std::string start;
    // Each cell is a character and an attribute byte, so 2000 cells give the 4000 bytes of an 80 x
    // 25 page.
    for (int cell = 0; cell < 2000; ++cell) start += "S\x07";
    dir.write("START.ZPA", imageFile(start));
    dir.write("MEM.ZPA", imageFile(pages7()));
    dir.write("CONFIG.ZPA", GOOD_CONFIG);
  }
  // Each page has one letter, page 0 'A' and page 3 'D', so a single byte read from the store
  // tells which page lies there.
  static std::string pages7() {
    std::string data;
    for (int n = 0; n < 7; ++n) {
      for (int cell = 0; cell < 2000; ++cell) {
        data.push_back(static_cast<char>('A' + n));
        data.push_back('\x07');
      }
    }
    return data;
  }
  // The callbacks hold a pointer to this rig and must not outlive it. A test may replace single
  // ones in the returned copy; a replacement has to record its own call to appear in calls.
  StartUpLoaders loaders() {
    StartUpLoaders l;
    l.setUpEditor = [this] { calls.push_back("editor"); };
    l.loadPrinterSetup = [this] { calls.push_back("printer"); };
    l.loadStandardRuler = [this] { calls.push_back("ruler"); };
    l.loadStandardTextBlocks = [this] { calls.push_back("blocks"); };
    l.dateNeeded = [this] { return askDate; };
    l.askTodaysDate = [this] {
      calls.push_back("date");
      // The line is clear when the prompt starts.
      EXPECT_EQ(messages->messageShown, 0);
    };
    return l;
  }
  // Runs start-up; true when it ended the program.
  bool startUp() {
    build();
    try {
      shell->startUp(loaders());
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.why, RunEnded::Why::ENDED);
      return true;
    }
    return false;
  }
  std::string row(int r) const { return trimmed(screenRow(pc->console, r)); }
  // Checks all 25 rows, so remains of the start screen below the text are found. The events are
  // compared as a whole: three beeps before the text, three after it, and nothing else.
  void expectFailureScreen(const std::string& what) {
    for (int r = 1; r <= 17; ++r) {
      EXPECT_EQ(row(r), FAILURE_SCREEN[static_cast<std::size_t>(r - 1)]) << what << ", row " << r;
    }
    for (int r = 18; r <= 25; ++r) EXPECT_EQ(row(r), "") << what << ", row " << r;
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"beep before text", "beep before text", "beep before text",
                                        "beep after text", "beep after text", "beep after text"}))
        << what;
  }
};

class StartUpTest : public ::testing::Test, public StartUpRig {};

TEST_F(StartUpTest, RunsTheStepsInOrderAndEndsWithTheReadyMessage) {
  writeStartFiles();
  dir.write("DRUCKER.ZPA", "unused here");
  build();
  StartUpLoaders l = loaders();
  l.setUpEditor = [this] {
    calls.push_back("editor");
    // The start screen with the title line; the message table is loaded.
    EXPECT_EQ(screenText(pc->console, 21, 12, 69),
              " \"zPA\" - Version 2.14    . . .  es geht gleich los  . . . ");
    EXPECT_EQ(screenText(pc->console, 21, 11, 11), "S");
    EXPECT_EQ(pc->console.attrAt(21, 12), 0x70);
    EXPECT_EQ(pc->console.attrAt(21, 69), 0x70);
    EXPECT_EQ(pc->console.attrAt(21, 70), 0x07);
    EXPECT_EQ(screenText(pc->console, 1, 1, 3), "SSS");
    EXPECT_EQ(messages->messageShown, 1);
    EXPECT_EQ(messages->message(msg::FILE_NOT_FOUND).text, cp437("Ich habe die Datei nicht gefunden !"));
    EXPECT_FALSE(pc->console.cursorVisible());
    EXPECT_EQ(pages->pageStoreSegment, PAGE_STORE_SEGMENT);
  };
  l.loadPrinterSetup = [this] {
    calls.push_back("printer");
    // MEM.ZPA is in the store, the start screen still on the display, TEST made, CONFIG.ZPA read.
    pages->savePage(2);
    EXPECT_EQ(pc->memory.byte(PAGE_STORE_SEGMENT, 3 * PAGE_SIZE), 'D');
    EXPECT_EQ(screenText(pc->console, 1, 1, 3), "SSS");
    EXPECT_TRUE(std::filesystem::exists(dir.path / "TEST"));
    EXPECT_EQ(configuration->standardTextBlockFile, "BRIEFE.TBS");
  };
  try {
    shell->startUp(l);
  } catch (const RunEnded&) {
    FAIL() << "start-up ended the program";
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"editor", "printer", "ruler", "blocks"}));
  // 66 cells, columns 12 to 77, cover the whole title, which ended at column 69; columns 11 and 78
  // still belong to the start screen.
  EXPECT_EQ(screenText(pc->console, 21, 12, 77),
            "Ich bin nun bereit. Bitte wählen Sie  ...                         ");
  EXPECT_EQ(screenText(pc->console, 21, 11, 11), "S");
  EXPECT_EQ(screenText(pc->console, 21, 78, 78), "S");
  EXPECT_EQ(pc->console.attrAt(21, 12), 0x07);  // message attribute 1
  EXPECT_EQ(messages->messageShown, 1);
  EXPECT_EQ(dir.read("TEST"), "");
  EXPECT_EQ(configuration->standardAddressFile, "KUNDEN.ADR");
  EXPECT_DOUBLE_EQ(configuration->vatRate, 0.19);
  EXPECT_TRUE(host.events.empty());  // beepOnMessage 0
}

// The recording askTodaysDate loader also checks that messageShown is 0, so the title line must be
// withdrawn before the prompt, and the ready message written after it.
TEST_F(StartUpTest, OldDateAsksForTodaysDateBeforeTheReadyMessage) {
  writeStartFiles();
  askDate = true;
  ASSERT_FALSE(startUp());
  EXPECT_EQ(calls, (std::vector<std::string>{"editor", "printer", "ruler", "blocks", "date"}));
  EXPECT_EQ(screenText(pc->console, 21, 12, 30), "Ich bin nun bereit.");
}

TEST_F(StartUpTest, TheWriteTestTouchesNoFileThatIsThere) {
  // Names match without case, so a user's own "test" counts as TEST; a link
  // under that name is never followed, whether its end exists or not.
  const std::filesystem::path outside = dir.path.string() + "-fremd";
  // Not created by the test: it would appear only if start-up wrote through the dangling link.
  const std::filesystem::path missing = dir.path.string() + "-neu";
  struct Case {
    const char* what;
    std::function<void(StartUpRig&)> make;
  };
  const std::vector<Case> cases = {
      {"own file", [](StartUpRig& t) { t.dir.write("test", "Meine Notizen"); }},
      {"link to a file",
       [&](StartUpRig& t) { std::filesystem::create_symlink(outside, t.dir.path / "TEST"); }},
      {"dangling link",
       [&](StartUpRig& t) { std::filesystem::create_symlink(missing, t.dir.path / "TEST"); }},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before start-up runs. Each round writes it anew because the last one removed it.
    std::ofstream(outside) << "fremd";
    StartUpRig t;
    t.writeStartFiles();
    c.make(t);
    EXPECT_FALSE(t.startUp()) << c.what;
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "fremd") << c.what;
    EXPECT_FALSE(std::filesystem::exists(missing)) << c.what;
    if (std::string(c.what) == "own file") {
      EXPECT_EQ(t.dir.read("test"), "Meine Notizen");
    }
    std::filesystem::remove(outside);
  }
}

TEST_F(StartUpTest, VectorOffsetAtTheThresholdPasses) {
  writeStartFiles();
  build();
  // The offset half of interrupt vector 60h lies at 4 x 60h = 180h. The threshold itself passes,
  // and one less fails in the next test. build() has to come first, since it makes the memory.
  pc->memory.setWord(0, 0x180, LOADER_THRESHOLD);
  EXPECT_FALSE(startUp());
}

TEST_F(StartUpTest, EveryFailedStartConditionShowsTheFailureScreen) {
  struct Case {
    const char* what;
    std::function<void(StartUpRig&)> spoil;
    // Shows how far the start came: an empty list means it ended before the editor set-up,
    // "editor" alone between that and the printer loader.
    std::vector<std::string> loadersRun;
  };
  const std::vector<Case> cases = {
      {"no resident loader", [](StartUpRig& t) { t.options.loader = false; }, {}},
      {"vector offset below the threshold",
       [](StartUpRig& t) {
         t.build();
         t.pc->memory.setWord(0, 0x180, LOADER_THRESHOLD - 1);
       },
       {}},
      {"START.ZPA missing", [](StartUpRig& t) { std::filesystem::remove(t.dir.path / "START.ZPA"); }, {}},
      {"START.ZPA with a wrong first byte",
       [](StartUpRig& t) {
         std::string bytes = t.dir.read("START.ZPA");
         bytes[0] = 'M';
         t.dir.write("START.ZPA", bytes);
       },
       {}},
      {"START.ZPA shorter than its length word",
       [](StartUpRig& t) { t.dir.write("START.ZPA", imageFile(std::string(100, 'x'), 4000)); },
       {}},
      {"START.ZPA without a whole page",
       [](StartUpRig& t) { t.dir.write("START.ZPA", imageFile("xy")); },
       {}},
      {"START.ZPA length word past the block",
       [](StartUpRig& t) { t.dir.write("START.ZPA", imageFile(std::string(60000, 'x'))); },
       {}},
      {"MEM.ZPA missing", [](StartUpRig& t) { std::filesystem::remove(t.dir.path / "MEM.ZPA"); }, {"editor"}},
      {"MEM.ZPA with one page only",
       [](StartUpRig& t) { t.dir.write("MEM.ZPA", imageFile(std::string(4000, 'x'))); },
       {"editor"}},
      {"MEM.ZPA empty", [](StartUpRig& t) { t.dir.write("MEM.ZPA", ""); }, {"editor"}},
      {"write-protected disk",
       [](StartUpRig& t) {
         // Reading still works, so the start gets past START.ZPA and the editor and ends at the
         // write test, the file TEST.
         t.build();
         t.faults.setWriteProtected(true);
       },
       {"editor"}},
      {"TEST cannot be created",
       [](StartUpRig& t) {
         t.build();
         t.faults.failStep(0, dos::WRITE_PROTECTED);  // the creation, the first step of the start
       },
       {"editor"}},
      {"CONFIG.ZPA missing",
       [](StartUpRig& t) { std::filesystem::remove(t.dir.path / "CONFIG.ZPA"); },
       {"editor"}},
      {"CONFIG.ZPA with five items",
       [](StartUpRig& t) { t.dir.write("CONFIG.ZPA", "A.ADR\r\nB.ART\r\nC.TBS\r\n .14 \r\n 1 \r\n\x1A"); },
       {"editor"}},
      {"CONFIG.ZPA empty", [](StartUpRig& t) { t.dir.write("CONFIG.ZPA", "\x1A"); }, {"editor"}},
      {"data directory missing",
       [](StartUpRig& t) { t.options.directory = t.dir.path / "gibt es nicht"; },
       {}},
  };
  for (const Case& c : cases) {
    StartUpRig t;
    t.writeStartFiles();
    // The full set of files is written first, so a case differs from a good start in one condition
    // only.
    c.spoil(t);
    EXPECT_TRUE(t.startUp()) << c.what;
    t.expectFailureScreen(c.what);
    EXPECT_EQ(t.calls, c.loadersRun) << c.what;
    EXPECT_FALSE(t.pc->disk.isOpen("CONFIG.ZPA") || t.pc->disk.isOpen("START.ZPA") ||
                 t.pc->disk.isOpen("MEM.ZPA"))
        << c.what;
  }
}

TEST_F(StartUpTest, MissingPrinterFileRulerAndBlocksDoNotStopTheStart) {
  // Only the four required files: the later loaders find nothing and start-up goes on.
  writeStartFiles();
  ASSERT_FALSE(startUp());
  EXPECT_EQ(screenText(pc->console, 21, 12, 30), "Ich bin nun bereit.");
}

TEST_F(StartUpTest, EndProgramMovesTheBottomRowsUpAndLeavesRow22ForDos) {
  writeStartFiles();
  ASSERT_FALSE(startUp());
  Console& console = pc->console;
  // Row 23 is to be lost; row 24 gets reversed colours, 0x70, to show that attributes move with
  // the characters.
  console.locate(23, 1);
  console.print("Zeile 23");
  console.locate(24, 1);
  console.color(0, 7);
  console.print("Zeile 24");
  console.locate(25, 1);
  console.color(7, 0);
  console.print("Zeile 25");
  // Left open to see that endProgram closes a file the start-up did not open.
  int handle = 0;
  ASSERT_EQ(pc->disk.open("OFFEN.ADR", OpenMode::RANDOM, handle, 256), dos::OK);
  try {
    shell->endProgram();
    FAIL() << "endProgram returned";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.why, RunEnded::Why::ENDED);
  }
  // Row 24 moves to 23 and row 25 to 24. The text is eight characters long, so column 9 still
  // shows an S of the start screen.
  EXPECT_EQ(screenText(console, 23, 1, 9), "Zeile 24S");
  EXPECT_EQ(console.attrAt(23, 1), 0x70);
  EXPECT_EQ(screenText(console, 24, 1, 9), "Zeile 25S");
  EXPECT_EQ(row(25), "");
  EXPECT_EQ(console.cursorRow(), 22);
  EXPECT_EQ(console.cursorColumn(), 1);
  EXPECT_FALSE(pc->disk.isOpen("OFFEN.ADR"));
}

TEST_F(StartUpTest, AFailedStartNamesItsFileAndError) {
  struct Case {
    const char* what;
    std::function<void(StartUpRig&)> spoil;
    StartFailure cause;
  };
  // A missing loader is no file's fault, hence the empty name with dos::OK. A MEM.ZPA of one page
  // is there but too short and gives BAD_FILE_MODE. The five items are followed by \x1A, the DOS
  // end-of-file mark, so reading a sixth gives INPUT_PAST_END.
  const std::vector<Case> cases = {
      {"no resident loader", [](StartUpRig& t) { t.options.loader = false; }, {"", dos::OK}},
      {"START.ZPA missing",
       [](StartUpRig& t) { std::filesystem::remove(t.dir.path / "START.ZPA"); },
       {"START.ZPA", dos::FILE_NOT_FOUND}},
      {"MEM.ZPA with one page only",
       [](StartUpRig& t) { t.dir.write("MEM.ZPA", imageFile(std::string(4000, 'x'))); },
       {"MEM.ZPA", dos::BAD_FILE_MODE}},
      {"write-protected disk",
       [](StartUpRig& t) {
         t.build();
         t.faults.setWriteProtected(true);
       },
       {"TEST", dos::WRITE_PROTECTED}},
      {"CONFIG.ZPA with five items",
       [](StartUpRig& t) { t.dir.write("CONFIG.ZPA", "A.ADR\r\nB.ART\r\nC.TBS\r\n .14 \r\n 1 \r\n\x1A"); },
       {"CONFIG.ZPA", dos::INPUT_PAST_END}},
  };
  for (const Case& c : cases) {
    StartUpRig t;
    t.writeStartFiles();
    c.spoil(t);
    EXPECT_TRUE(t.startUp()) << c.what;
    EXPECT_EQ(t.shell->startFailure.fileName, c.cause.fileName) << c.what;
    EXPECT_EQ(t.shell->startFailure.error, c.cause.error) << c.what;
  }
}

}  // namespace
}  // namespace zpa::test
