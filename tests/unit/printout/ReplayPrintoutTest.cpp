// The office program prints a letter through the real zpa-replay: into PDF
// files (pdf:DIR), as PDF jobs and raw jobs of a stand-in spooler, and as raw
// bytes into a plain file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeSpooler.h"
#include "Poppler.h"
#include "ProgramRun.h"
#include "TestHost.h"

namespace zpa {
namespace {

namespace fs = std::filesystem;

// Typed into the editor (whose left margin is column 6), then printed twice:
// with the control strings ESC @ and ESC R 2 sent first, then with bold on.
const std::string LETTER_SCRIPT =
    "3<Enter><Enter>"
    "Musterfirma GmbH<Enter>"
    "Hauptstraße 5, 12345 Musterstadt<Enter>"
    "<Enter>"
    "          Rechnung Nr. 4711<Enter>"
    "<Enter>"
    "Artikel          Menge    Preis<Enter>"
    "Schraube M4         10     0.12<Enter>"
    "<Enter>"
    "Mit freundlichen Grüßen<Enter>"
    "<Esc><Left><C-F3><C-F10><Enter>"
    "<Left><C-F4><Enter><Left><C-F5>"
    "<Esc>j<Enter>0<Enter>";

// The letter as pdftotext reads it back at 10 characters per inch: the
// printer's column 1 stands one column in from the paper's edge.
const std::vector<std::string> LETTER_TEXT = {
    "      Musterfirma GmbH",
    "      Hauptstraße 5, 12345 Musterstadt",
    "",
    "                Rechnung Nr. 4711",
    "",
    "      Artikel          Menge    Preis",
    "      Schraube M4         10     0.12",
    "",
    "      Mit freundlichen Grüßen",
};

// The bytes zPA sends for the letter: each line up to its last character, CR LF, then the form feed.
const std::string LETTER_BYTES =
    "     Musterfirma GmbH\r\n"
    "     Hauptstra\xe1"
    "e 5, 12345 Musterstadt\r\n"
    "\r\n"
    "               Rechnung Nr. 4711\r\n"
    "\r\n"
    "     Artikel          Menge    Preis\r\n"
    "     Schraube M4         10     0.12\r\n"
    "\r\n"
    "     Mit freundlichen Gr\x81\xe1"
    "en\r\n"
    "\x0c";

std::vector<std::string> sortedFiles(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

using RunResult = test::ProgramRun;

class ReplayPrintout : public ::testing::Test {
 protected:
  test::TempDir data;
  test::TempDir work;

  void SetUp() override {
    ASSERT_TRUE(test::makeDemoDirectory(data.path, ZPA_SCREENS_DIR, ZPA_MKDEMO_BINARY));
  }

  // zpa-replay on the letter script with the --printer value given.
  RunResult printLetter(const std::string& printer, const std::string& script = LETTER_SCRIPT) {
    work.write("letter.keys", script);
    std::vector<std::string> arguments = {ZPA_REPLAY_BINARY,
                                          "--dir",
                                          data.path.string(),
                                          "--date",
                                          "2026-12-24",
                                          "--printer",
                                          printer,
                                          (work.path / "letter.keys").string()};
    return test::runProgram(arguments, work);
  }
};

TEST_F(ReplayPrintout, TheLetterBecomesPdfFilesThatReadBackInTheirColumns) {
  const fs::path out = work.path / "ausdrucke";
  fs::create_directory(out);
  const RunResult r = printLetter("pdf:" + out.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Two printouts, two files; the control strings made none.
  const auto names = sortedFiles(out);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0].starts_with("zpa-")) << names[0];

  const fs::path first = out / names[0];
  auto lines = linesOf(popplerOn("pdftotext -layout -fixed 7.2 -enc UTF-8", first, "-"));
  ASSERT_GE(lines.size(), LETTER_TEXT.size());
  lines.resize(LETTER_TEXT.size());
  EXPECT_EQ(lines, LETTER_TEXT);

  const std::string info = popplerOn("pdfinfo", first);
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Creator:         zPA"), std::string::npos) << info;
  EXPECT_EQ(popplerOn("pdffonts", first).find("Bold"), std::string::npos);
  // Bold on (ESC E, Ctrl+F4) before the second printout: a real bold face.
  EXPECT_NE(popplerOn("pdffonts", out / names[1]).find("DejaVuSansMono-Bold"), std::string::npos);

  // A picture of the first page for a person to look at; not compared.
  fs::create_directories(ZPA_ARTEFACTS_DIR);
  const std::string command = "pdftoppm -r 100 -png -singlefile '" + first.string() + "' '" +
                              (fs::path(ZPA_ARTEFACTS_DIR) / "replay-letter").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_GT(fs::file_size(fs::path(ZPA_ARTEFACTS_DIR) / "replay-letter.png"), 1000u);
}

TEST_F(ReplayPrintout, ACommandSplitOverTwoControlStringsIsOneCommand) {
  // Ctrl+F3 sends ESC alone, Ctrl+F4 "E", Ctrl+F5 ESC F: ESC then E is bold
  // on; an ESC left waiting when a printout begins does not eat its margin.
  data.write("DRUCKER.ZPA", "889,152\r\n27,\r\n69,\r\n27,70,\r\n\r\n\r\n\r\n\r\n\r\n");
  std::string script = LETTER_SCRIPT.substr(0, LETTER_SCRIPT.find("<Esc><Left>"));
  script += "<Esc><Left><C-F3><C-F4><Enter><Left><C-F5><C-F3><Enter><Esc>j<Enter>0<Enter>";
  const fs::path out = work.path / "ausdrucke";
  fs::create_directory(out);
  const RunResult r = printLetter("pdf:" + out.string(), script);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto names = sortedFiles(out);
  ASSERT_EQ(names.size(), 2u);
  for (const auto& name : names) {
    auto lines = linesOf(popplerOn("pdftotext -layout -fixed 7.2 -enc UTF-8", out / name, "-"));
    ASSERT_GE(lines.size(), LETTER_TEXT.size()) << name;
    lines.resize(LETTER_TEXT.size());
    EXPECT_EQ(lines, LETTER_TEXT) << name;
  }
  EXPECT_NE(popplerOn("pdffonts", out / names[0]).find("DejaVuSansMono-Bold"), std::string::npos);
  EXPECT_EQ(popplerOn("pdffonts", out / names[1]).find("Bold"), std::string::npos);
}

TEST_F(ReplayPrintout, TheSpoolerGetsOnePdfJobPerPrintout) {
  std::vector<std::pair<std::string, std::string>> jobs;
  RunResult r;
  {
    FakeSpooler spooler;
    spooler.lp(0);
    r = printLetter("lp:office");
    jobs = spooler.received();
  }
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(jobs.size(), 2u);
  for (const auto& [job, args] : jobs) {
    EXPECT_TRUE(job.starts_with("%PDF-"));
    EXPECT_TRUE(args.starts_with("-d\noffice\n-t\nzPA: Ausdruck vom ")) << args;
    EXPECT_EQ(args.find("raw"), std::string::npos) << args;
    EXPECT_NE(pdftotext(job).find("Rechnung Nr. 4711"), std::string::npos);
  }
}

// One printout, and the message line right after it.
const std::string PRINT_ONCE_SCRIPT =
    "3<Enter><Enter>Hallo<Esc><Left><Enter><snap printed><Esc>j<Enter>0<Enter>";

std::string printedMessage(const std::string& replayOut) {
  const std::size_t snap = replayOut.find("=== snap 1 printed");
  if (snap == std::string::npos) return "no snapshot";
  std::size_t at = snap;
  for (int row = 0; row < 21 && at != std::string::npos; ++row) at = replayOut.find('\n', at) + 1;
  return replayOut.substr(at, replayOut.find('\n', at) - at);
}

// The new destinations say where the printout went; the DOS program's own
// (a file of printer bytes, raw spooler jobs) stay silent as they were.
TEST_F(ReplayPrintout, TheMessageLineSaysWhereAPrintoutWent) {
  const fs::path out = work.path / "ausdrucke";
  fs::create_directory(out);
  RunResult r = printLetter("pdf:" + out.string(), PRINT_ONCE_SCRIPT);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto names = sortedFiles(out);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_NE(printedMessage(r.out).find("Ihr Text steht nun in "), std::string::npos) << printedMessage(r.out);
  EXPECT_NE(printedMessage(r.out).find(names[0] + "."), std::string::npos) << printedMessage(r.out);
  {
    FakeSpooler spooler;
    spooler.lp(0);
    r = printLetter("lp:office", PRINT_ONCE_SCRIPT);
  }
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(printedMessage(r.out).find("Ihr Text ist Auftrag 417 der Warteschlange office."),
            std::string::npos)
      << printedMessage(r.out);
  for (const std::string& printer : {std::string("lp-raw:nadel"), (work.path / "drucker.prn").string()}) {
    FakeSpooler spooler;
    spooler.lp(0);
    r = printLetter(printer, PRINT_ONCE_SCRIPT);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(printedMessage(r.out).find("Ihr Text"), std::string::npos)
        << printer << ": " << printedMessage(r.out);
  }
}

TEST_F(ReplayPrintout, RawJobsAreTheBytesAsTheyAre) {
  std::vector<std::pair<std::string, std::string>> jobs;
  {
    FakeSpooler spooler;
    spooler.lp(0);
    ASSERT_EQ(printLetter("lp-raw:nadel").status, 0);
    jobs = spooler.received();
  }
  // Every control string is a job of its own, as are both printouts.
  const std::string args = "-d\nnadel\n-t\nzPA: Ausdruck vom <Zeit>\n-o\nraw\n";
  using Jobs = std::vector<std::pair<std::string, std::string>>;
  Jobs expected = {{"\x1b@", args},
                   {"\x1bR\x02", args},
                   {"\x1b"
                    "E",
                    args},
                   {"\x1b"
                    "F",
                    args},
                   {LETTER_BYTES, args},
                   {LETTER_BYTES, args}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(jobs, expected);
}

TEST_F(ReplayPrintout, APlainPathStaysARawFile) {
  ASSERT_EQ(printLetter((work.path / "LPT1.OUT").string()).status, 0);
  EXPECT_EQ(work.read("LPT1.OUT"), "\x1b@\x1bR\x02" + LETTER_BYTES +
                                       "\x1b"
                                       "E" +
                                       LETTER_BYTES +
                                       "\x1b"
                                       "F");
}

TEST_F(ReplayPrintout, ARefusedJobShowsTheDeviceErrorAndTheSpoolersWords) {
  RunResult r;
  {
    FakeSpooler spooler;
    spooler.lp(1, "lp: The printer or class does not exist.");
    r = printLetter("lp:nirgends",
                    "3<Enter><Enter>Brief<Esc><Left><Enter><snap refused>x<Esc>j<Enter>0<Enter>");
  }
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Abbruch wegen Gerätefehler"), std::string::npos);
  EXPECT_EQ(r.err, "zpa-replay: Druckauftrag abgelehnt: lp: The printer or class does not exist.\n");
}

TEST_F(ReplayPrintout, AQueueNameThatIsNotAllowedIsABadOption) {
  const RunResult r = printLetter("lp:-x");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Druckerwarteschlange „-x“ ist nicht erlaubt"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zpa
