// Runs the real zpa-replay binary on a fresh data directory: exit statuses, the
// order of snapshots and events, the options that reach the program, and the
// refusal of bad scripts and options.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "TestHost.h"

namespace {

namespace fs = std::filesystem;

using RunResult = zpa::test::ProgramRun;

// These tests run the replay program as a separate process and judge it by its exit status,
// standard output, standard error and the files it leaves. The fixture gives each test its own
// data and work directories: script() stores a key script, run() starts the program, and the
// result comes back as a ProgramRun. outline() cuts an output down to its header and event lines,
// so the table of Cases can compare whole runs without quoting screens. In these runs status 0
// means the replayed program ended by itself and 3 that the script ran out or got stuck; 2 is a
// refusal and 1 a picture that could not be written.
class ReplayBinary : public ::testing::Test {
 protected:
  zpa::test::TempDir data;
  zpa::test::TempDir work;

  void SetUp() override {
    // The demo files: configuration, printer description, ruler and sample records.
    ASSERT_TRUE(zpa::test::makeDemoDirectory(data.path, ZPA_SCREENS_DIR, ZPA_MKDEMO_BINARY));
  }

  // zpa-replay with these arguments (the data directory is added first), the
  // script on standard input when the arguments name "-".
  RunResult run(std::vector<std::string> arguments, const std::string& input = "") {
    // Written on every run, even when empty, so the path handed over below always names a file and
    // a second run in the same test does not see the first one's input.
    work.write("stdin", input);
    // The fixture's --dir goes in front. When an option is given twice the later one counts, so a
    // test can still name another directory in its own arguments.
    arguments.insert(arguments.begin(), {ZPA_REPLAY_BINARY, "--dir", data.path.string()});
    return zpa::test::runProgram(arguments, work, (work.path / "stdin").string());
  }

  // A script in a file of the work directory; returns its path.
  std::string script(const std::string& text) {
    // The file name is fixed, so a second call in the same test replaces the first script. Start
    // the run that needs a script before writing the next one.
    work.write("script.keys", text);
    return (work.path / "script.keys").string();
  }
};

// The header and event lines of an output, in order. Beeps are left out: how
// often a message beeps is the message line's business, not the replay's.
std::vector<std::string> outline(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    const auto end = out.find('\n', start);
    // Without a final newline, end is npos; the count is then huge and substr() cuts it to what is
    // left.
    const std::string line = out.substr(start, end - start);
    const bool wanted = line.starts_with("=== ") || line.starts_with("! ") || line.starts_with("--- ");
    // Only the exact line "! beep" is dropped; other events keep their place, so the order of
    // events and snapshots is still tested.
    if (wanted && line != "! beep") lines.push_back(line);
    // Needed for a last line without a newline: npos + 1 is 0, and the loop would begin again at
    // the top.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// One run of the program: the options without the script, the script's text, and the exit status
// and outline expected from them. The name becomes part of the test's name, so it must be unique
// and hold only characters that GoogleTest accepts there.
struct Case {
  const char* name;
  std::vector<std::string> options;
  const char* script;
  int status;
  std::vector<std::string> outline;
};

// Each row of the table is a test with a fixture of its own, so no row sees the files another one
// left behind.
class Cases : public ReplayBinary, public ::testing::WithParamInterface<Case> {};

TEST_P(Cases, WriteThisOutline) {
  const Case& c = GetParam();
  std::vector<std::string> arguments = c.options;
  arguments.push_back(script(c.script));
  const RunResult r = run(arguments);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(outline(r.out), c.outline);
}

const std::string MENU_CURSOR = " cursor 18,39 visible shape 6-7";

// The closing snapshot takes the next number after the script's own: one <snap> makes it "snap 2
// end". A directive runs only when the program asks for a key behind it, so <snap never> leaves no
// line once 0<Enter> has ended the program. In the two printer cases the program polls for a key.
// A plain x is not visible to a poll, and the run ends as stuck; <~Esc> is typed ahead, so the
// poll finds it and the run goes on until the keys are used up.
INSTANTIATE_TEST_SUITE_P(
    Runs, Cases,
    ::testing::Values(
        Case{"EndsItself",
             {"--date", "1990-05-01"},
             "0<Enter>",
             0,
             {"! end ended", "=== snap 1 end cursor 22,1 visible shape 6-7"}},
        Case{"ScriptRunsOut",
             {"--date", "1990-05-01"},
             "<snap menu>",
             3,
             {"=== snap 1 menu" + MENU_CURSOR, "! end keys-exhausted", "=== snap 2 end" + MENU_CURSOR}},
        Case{"KeysAfterTheEndAreNotTyped",
             {"--date", "1990-05-01"},
             "<snap>0<Enter><snap never>xyz",
             0,
             {"=== snap 1" + MENU_CURSOR, "! end ended", "=== snap 2 end cursor 22,1 visible shape 6-7"}},
        Case{"DatePromptSetsTheDate",
             {"--date", "1984-02-01"},
             "01.06.1990<Enter>0<Enter>",
             0,
             {"! date 1990-06-01", "! end ended", "=== snap 1 end cursor 22,1 visible shape 6-7"}},
        Case{"PrinterNotReadyWaitsForATypedAheadKey",
             {"--date", "1990-05-01", "--printer-status", "0"},
             "3<Enter><Right*6><Enter>x",
             3,
             {"! end stuck", "=== snap 1 end cursor 25,79 visible shape 6-7"}},
        Case{"PrinterReadyAgainLater",
             {"--date", "1990-05-01"},
             "<set printer-status 0>3<Enter><Right*6><Enter><~Esc><snap gave up>",
             3,
             {"=== snap 1 gave up cursor 25,79 hidden shape 6-7", "! end keys-exhausted",
              "=== snap 2 end cursor 25,79 hidden shape 6-7"}},
        Case{"Attributes",
             {"--date", "1990-05-01", "--attrs", "--mono"},
             "",
             3,
             {"! end keys-exhausted", "=== snap 1 end cursor 18,39 visible shape 11-13", "--- attrs"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The script is empty, so a wait for a key would end the run as keys-exhausted with status 3.
// Status 0 and "! end ended" thus also show that the failed start asks for no key.
TEST_F(ReplayBinary, WithoutTheLoaderTheStartFailsAndTheProgramEnds) {
  const RunResult r = run({"--date", "1990-05-01", "--no-loader", script("")});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("! end ended"), std::string::npos);
  EXPECT_EQ(r.out.find("Ihre Wahl"), std::string::npos) << "the main menu never showed";
}

TEST_F(ReplayBinary, SnapshotsAreWholeScreens) {
  const RunResult r = run({"--date", "1990-05-01", "--attrs", script("<snap>")});
  // Header, 25 rows, attrs line, 25 rows; twice (the snapshot and the end); and the end event.
  // Beeps are left out, as in outline().
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Unlike outline(), this loop keeps every line except the beeps and takes only lines closed by a
  // newline; a cut-off last line would make the count below wrong.
  for (auto end = r.out.find('\n'); end != std::string::npos; end = r.out.find('\n', start = end + 1)) {
    if (r.out.compare(start, end - start, "! beep") != 0) lines.push_back(r.out.substr(start, end - start));
  }
  // 52 lines for each snapshot (1 + 25 + 1 + 25), twice, and one for the end event: 105. It must
  // be an ASSERT, because the checks below index into the vector.
  ASSERT_EQ(lines.size(), 1u + 2u * 52u);
  EXPECT_EQ(lines[0], "=== snap 1" + MENU_CURSOR);
  // The top border is one corner, 78 bars and one corner, 80 columns in all. The bar takes several
  // bytes in UTF-8, so it is appended as a string and not repeated as a char.
  EXPECT_EQ(
      lines[1], "╔" + [] {
        std::string rule;
        for (int i = 0; i < 78; ++i) rule += "═";
        return rule;
      }() + "╗");
  for (int row = 0; row < 25; ++row) {
    std::size_t characters = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), which gives
    // characters: a three-byte frame character adds 1, not 3.
    for (const char c : lines[static_cast<std::size_t>(1 + row)])
      characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_EQ(characters, 80u) << "row " << row + 1;
    // 80 columns with two characters each.
    EXPECT_EQ(lines[static_cast<std::size_t>(27 + row)].size(), 160u);
  }
  EXPECT_EQ(lines[26], "--- attrs");
}

TEST_F(ReplayBinary, ScriptFromStandardInputAndOutputToAFile) {
  const std::string outFile = (work.path / "o.txt").string();
  const RunResult r = run({"--date", "1990-05-01", "--out", outFile, "-"}, "<snap from stdin>0<Enter>");
  EXPECT_EQ(r.status, 0) << r.err;
  // With --out the snapshots and events go to the file alone, so nothing may appear on standard
  // output.
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(outline(work.read("o.txt")),
            (std::vector<std::string>{"=== snap 1 from stdin" + MENU_CURSOR, "! end ended",
                                      "=== snap 2 end cursor 22,1 visible shape 6-7"}));
}

// A picture made during the run, the one of the end, and the one drawn
// afterwards from the stored snapshot of the same screen: the last two are
// the same bytes; a picture that cannot be written fails the run.
TEST_F(ReplayBinary, PicturesOfTheRunAndOfItsStoredSnapshot) {
  const std::string menu = (work.path / "menu.png").string();
  const std::string end = (work.path / "end.png").string();
  const std::string snapshots = (work.path / "o.txt").string();
  const RunResult r = run({"--date", "1990-05-01", "--attrs", "--out", snapshots, "--png", end,
                           script("<snap menu><png " + menu + ">0<Enter>")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string menuPicture = work.read("menu.png");
  ASSERT_GT(menuPicture.size(), 8u);
  // The eight bytes are the PNG signature. The hex escape \x89 ends at the P, which is no hex
  // digit.
  EXPECT_EQ(menuPicture.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_NE(work.read("end.png"), menuPicture) << "the end screen is another one";

  const std::string drawn = (work.path / "drawn.png").string();
  const RunResult d = run({"--from-snapshot", snapshots, "--png", drawn});
  ASSERT_EQ(d.status, 0) << d.err;
  // The file holds two snapshots, the menu and the end screen. The drawn picture equals the
  // menu's, so it is the first snapshot that gets drawn.
  EXPECT_EQ(work.read("drawn.png"), menuPicture);

  // The directory no/such does not exist, so the picture fails while the script is already
  // running. That gives status 1, not the 2 of a refusal before the start.
  const RunResult failed =
      run({"--date", "1990-05-01", script("<png " + (work.path / "no/such/x.png").string() + ">0<Enter>")});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("lässt sich nicht schreiben"), std::string::npos) << failed.err;
  // A key script is a readable file without a snapshot header, which tests the content and not the
  // opening of the file.
  const RunResult noSnapshot = run({"--from-snapshot", script("0<Enter>"), "--png", drawn});
  EXPECT_EQ(noSnapshot.status, 2);
  EXPECT_NE(noSnapshot.err.find("no snapshot"), std::string::npos) << noSnapshot.err;
}

TEST_F(ReplayBinary, PrintedBytesAreAppendedToThePrinterFile) {
  data.write("LPT.OUT", "before\r\n");
  const std::string printer = (data.path / "LPT.OUT").string();
  const RunResult r =
      run({"--date", "1990-05-01", "--printer", printer, "-"}, "3<Enter><Enter>Hallo<Esc><Right*6><Enter>");
  EXPECT_EQ(r.status, 3) << r.err;
  // The old content stays in front. The new bytes are five blanks, the text, a line end and a form
  // feed.
  EXPECT_EQ(data.read("LPT.OUT"), "before\r\n     Hallo\r\n\f");
}

TEST_F(ReplayBinary, PrinterFailingHalfwayReportsADeviceError) {
  const std::string printer = (data.path / "LPT.OUT").string();
  const RunResult r = run({"--date", "1990-05-01", "--printer", printer, "--printer-fail-after", "4", "-"},
                          "3<Enter><Enter>Hallo<Esc><Right*6><Enter><snap failed>");
  EXPECT_EQ(r.status, 3) << r.err;
  // Of the bytes in the test above only the first four get through, so the output stops inside the
  // five blanks before the text.
  EXPECT_EQ(data.read("LPT.OUT"), "    ");
  const auto snap = r.out.find("=== snap 1 failed");
  ASSERT_NE(snap, std::string::npos);
  // The search starts at the snapshot's header, so the same word earlier in the output would not
  // count.
  EXPECT_NE(r.out.find("Gerätefehler", snap), std::string::npos) << r.out.substr(snap, 3000);
}

TEST_F(ReplayBinary, UnwritablePrinterFileIsADeviceErrorAndSaidOnce) {
  const std::string printer = (work.path / "no" / "such" / "LPT.OUT").string();
  const RunResult r = run({"--date", "1990-05-01", "--printer", printer, "-"},
                          "3<Enter><Enter>Hallo<Esc><Right*6><Enter><snap failed>");
  // A printer file that cannot be opened does not stop the run: it goes on until the keys run out,
  // while an unwritable --out file is refused with 2.
  EXPECT_EQ(r.status, 3) << r.err;
  const std::string said = "die Druckerdatei „" + printer + "“ lässt sich nicht schreiben";
  EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
  // The first and the last place of the message are the same, so it appears exactly once.
  EXPECT_EQ(r.err.find(said), r.err.rfind(said));
  EXPECT_NE(r.out.find("=== snap 1 failed"), std::string::npos);
}

TEST_F(ReplayBinary, WriteProtectedDiskFailsTheStart) {
  const RunResult r = run({"--date", "1990-05-01", "--write-protect", script("")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("Ihre Wahl"), std::string::npos);
  // Here the program did start but could leave no file TEST on the protected disk. Other tests
  // take the absence of this file as a sign that the program never ran.
  EXPECT_FALSE(fs::exists(data.path / "TEST"));
}

TEST_F(ReplayBinary, BadInputIsRefusedBeforeTheProgramStarts) {
  struct Refusal {
    std::vector<std::string> arguments;
    const char* input;
    const char* message;
  };
  const std::vector<Refusal> refusals = {
      {{"-"}, "ab\n<Enter><Foo>", "(Standardeingabe):2:8: unknown key <Foo>"},
      {{"--bogus", "-"}, "", "unbekannte Option „--bogus“"},
      {{"--date", "1990-02-30", "-"}, "", "--date"},
      {{}, "", "kein Skript angegeben"},
      {{(work.path / "missing.keys").string()}, "", "lässt sich nicht lesen"},
      {{"--out", (work.path / "no/such/dir/o.txt").string(), "-"}, "", "lässt sich nicht schreiben"},
  };
  for (const auto& refusal : refusals) {
    const RunResult r = run(refusal.arguments, refusal.input);
    EXPECT_EQ(r.status, 2) << refusal.message;
    EXPECT_TRUE(r.out.empty()) << refusal.message;
    EXPECT_NE(r.err.find(refusal.message), std::string::npos) << r.err;
  }
  // All refusals share one data directory, so this single check after the loop covers each of
  // them.
  EXPECT_FALSE(fs::exists(data.path / "TEST")) << "the program never started";
}

TEST_F(ReplayBinary, AnswersInGermanAsTheOtherProgramsDo) {
  const RunResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind() with position 0 can match only at the very start, so this tests how the text begins.
  EXPECT_EQ(help.out.rfind("Aufruf: zpa-replay [OPTION]... SKRIPT\n", 0), 0u) << help.out;
  EXPECT_TRUE(help.err.empty()) << help.err;
  // A wrong option: one line, then where help is, not the whole help.
  const RunResult wrong = run({"--mono=ja", "-"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.err,
            "zpa-replay: Option „--mono“ hat keinen Wert\nWeitere Informationen mit „zpa-replay --help“.\n");
}

TEST_F(ReplayBinary, MissingDataDirectoryEndsInTheStartFailureScreen) {
  // This --dir follows the one added by run() and overrides it. Standard input is empty, so the
  // failure screen must end without a key.
  std::vector<std::string> arguments = {"--dir", (work.path / "nowhere").string(), "-"};
  const RunResult r = run(arguments);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("ZPAPRG.EXE"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("! end ended"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(work.path / "nowhere")) << "the directory is not made";
}

TEST_F(ReplayBinary, ADataDirectoryInUseIsRefusedBeforeTheProgramStarts) {
  // Another program holds the directory: the lock the programs take on it.
  const int held = ::open(data.path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const RunResult refused = run({"--date", "1990-05-01", "-"}, "0<Enter>");
  EXPECT_EQ(refused.status, 2);
  EXPECT_TRUE(refused.out.empty());
  EXPECT_NE(refused.err.find("wird schon von einem anderen zPA-Programm benutzt"), std::string::npos)
      << refused.err;
  EXPECT_FALSE(fs::exists(data.path / "TEST")) << "the program never started";
  ::close(held);

  // The same command again, after close() has released the lock: the refusal came from the lock
  // alone and left nothing behind that blocks a later start.
  const RunResult afterwards = run({"--date", "1990-05-01", "-"}, "0<Enter>");
  EXPECT_EQ(afterwards.status, 0) << afterwards.err;
  EXPECT_NE(afterwards.out.find("! end ended"), std::string::npos);
}

}  // namespace
