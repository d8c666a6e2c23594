#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "FakeSpooler.h"
#include "Poppler.h"
#include "TestHost.h"
#include "host/printout/PdfPrintouts.h"
#include "host/printout/PrintDestination.h"
#include "platform/DosError.h"

namespace zpa {
namespace {

using test::TempDir;
using Kind = PrintDestination::Kind;
using namespace std::string_view_literals;

// The files in a directory, sorted by name.
std::vector<std::string> filesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One printout as the program sends it: open, the lines, the form feed, close.
// jobName: the text file of a printout; empty for a control string.
int printout(PrintDestination& destination, std::string_view bytes, std::string_view jobName = {}) {
  if (int code = destination.open(jobName); code != dos::OK) return code;
  const int written = destination.write(bytesOf(bytes));
  const int closed = destination.close();
  return written != dos::OK ? written : closed;
}

TEST(PdfDirectory, EachPrintoutIsANewFileNamedByTime) {
  TempDir out;
  PrintDestination destination(Kind::PDF_DIRECTORY, out.path.string());
  EXPECT_EQ(destination.status(), 223);
  EXPECT_EQ(printout(destination, "Erster Brief\r\n\x0c"), dos::OK);
  // A control string changes the printer's state and makes no document.
  EXPECT_EQ(printout(destination,
                     "\x1b"
                     "E"),
            dos::OK);
  EXPECT_EQ(printout(destination, "Zweiter Brief\r\n\x0c"), dos::OK);

  const auto names = filesIn(out.path);
  ASSERT_EQ(names.size(), 2u);
  const std::regex pattern(R"(zpa-\d{4}-\d\d-\d\d-\d{6}-\d{3}\.pdf)");
  EXPECT_TRUE(std::regex_match(names[0], pattern)) << names[0];
  EXPECT_TRUE(std::regex_match(names[1], pattern)) << names[1];
  EXPECT_NE(pdftotext(readFile(out.path / names[0])).find("Erster Brief"), std::string::npos);
  const std::string second = readFile(out.path / names[1]);
  EXPECT_NE(pdftotext(second).find("Zweiter Brief"), std::string::npos);
  EXPECT_NE(pdffonts(second).find("DejaVuSansMono-Bold"), std::string::npos);
  EXPECT_TRUE(destination.takeNotes().empty());
}

TEST(PdfDirectory, AnExistingFileIsNeverReplaced) {
  TempDir out;
  PrintDestination destination(Kind::PDF_DIRECTORY, out.path.string());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(printout(destination, "Brief\r\n\x0c"), dos::OK);
  const auto names = filesIn(out.path);
  ASSERT_EQ(names.size(), 3u);
  // The names sort as the printouts came.
  EXPECT_LT(names[0], names[1]);
  EXPECT_LT(names[1], names[2]);
}

TEST(PdfDirectory, TheSectionSignZpaStoresInByte21IsPrinted) {
  TempDir out;
  PrintDestination destination(Kind::PDF_DIRECTORY, out.path.string());
  EXPECT_EQ(printout(destination, "Nach \x15 12 BGB\r\n\x0c"), dos::OK);
  const auto names = filesIn(out.path);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_NE(pdftotext(readFile(out.path / names[0])).find("Nach § 12 BGB"), std::string::npos);
}

TEST(PdfDataDirectory, NumberedAfterTheHighestPrintoutThere) {
  TempDir data;
  data.write("druck007.pdf", "schon da");
  std::optional<PrintDestination> chosen;
  {
    FakeSpooler spooler;  // no lpstat: no default destination
    chosen = PrintDestination::fromSetting(std::nullopt, data.path);
  }
  PrintDestination& destination = *chosen;
  ASSERT_EQ(destination.kind(), Kind::PDF_DATA_DIRECTORY);
  EXPECT_EQ(printout(destination, "eins\x0c"), dos::OK);
  EXPECT_EQ(printout(destination, "zwei\x0c"), dos::OK);
  EXPECT_EQ(filesIn(data.path), (std::vector<std::string>{"DRUCK008.PDF", "DRUCK009.PDF", "druck007.pdf"}));
  EXPECT_EQ(data.read("druck007.pdf"), "schon da");
  EXPECT_NE(pdftotext(data.read("DRUCK009.PDF")).find("zwei"), std::string::npos);
}

TEST(PdfDataDirectory, AfterDruck999TheLowestFreeNumberAndNeverALongerName) {
  TempDir data;
  data.write("DRUCK999.PDF", "neu");
  data.write("DRUCK001.PDF", "alt");
  PrintDestination destination(Kind::PDF_DATA_DIRECTORY, data.path.string());
  EXPECT_EQ(printout(destination, "eins\x0c"), dos::OK);
  EXPECT_EQ(filesIn(data.path), (std::vector<std::string>{"DRUCK001.PDF", "DRUCK002.PDF", "DRUCK999.PDF"}));
  EXPECT_EQ(data.read("DRUCK001.PDF"), "alt");
}

TEST(PdfDirectory, AMissingDirectoryFailsAndTheNextPrintoutWorks) {
  TempDir base;
  const auto out = base.path / "ausdrucke";
  PrintDestination destination = PrintDestination::fromSetting("pdf:" + out.string(), base.path);
  ASSERT_EQ(destination.kind(), Kind::PDF_DIRECTORY);
  EXPECT_EQ(printout(destination, "Brief\r\n\x0c"), dos::DEVICE_IO_ERROR);
  const auto notes = destination.takeNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find(out.string()), std::string::npos) << notes[0];
  EXPECT_FALSE(std::filesystem::exists(out));

  std::filesystem::create_directory(out);
  EXPECT_EQ(printout(destination, "Brief\r\n\x0c"), dos::OK);
  EXPECT_EQ(filesIn(out).size(), 1u);
}

TEST(PdfDirectory, AFullDiskLeavesNoHalfFile) {
  TempDir out;
  PrintDestination destination(Kind::PDF_DIRECTORY, out.path.string());
  // A file size limit stands in for a full disk: writes past it fail with EFBIG.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string letter;
  for (int page = 0; page < 5; ++page)
    letter += "Seite mit Text, der Platz braucht " + std::to_string(page) + "\x0c";
  const int failed = printout(destination, letter);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(failed, dos::DEVICE_IO_ERROR);
  EXPECT_TRUE(filesIn(out.path).empty());  // not even the temporary file
  EXPECT_EQ(destination.takeNotes().size(), 1u);
  EXPECT_EQ(printout(destination, "Brief\r\n\x0c"), dos::OK);
  EXPECT_EQ(filesIn(out.path).size(), 1u);
}

TEST(PdfDirectory, EndlessFormFeedsAreCutOffWithANote) {
  TempDir out;
  PrintDestination destination(Kind::PDF_DIRECTORY, out.path.string());
  ASSERT_EQ(destination.open(), dos::OK);
  const std::string feeds(PdfPrintouts::MAX_PAGES + 500, '\x0c');
  EXPECT_EQ(destination.write(bytesOf(feeds)), dos::DEVICE_IO_ERROR);
  EXPECT_EQ(destination.close(), dos::OK);
  const auto names = filesIn(out.path);
  ASSERT_EQ(names.size(), 1u);
  const std::string pdf = readFile(out.path / names[0]);
  EXPECT_NE(pdfinfo(pdf).find("Pages:           " + std::to_string(PdfPrintouts::MAX_PAGES + 1)),
            std::string::npos);
  EXPECT_NE(pdftotext(pdf).find("500 weitere Seiten wurden nicht gedruckt"), std::string::npos);
  EXPECT_EQ(destination.takeNotes().size(), 1u);
}

TEST(PdfDirectory, APrintoutCutShortComesOutAtTheEnd) {
  // Esc while printing: no form feed. The lines stay on the sheet, as in a
  // real printer, and the next printout goes on below them; at the program's
  // end the sheet comes out.
  TempDir out;
  PrintDestination destination(Kind::PDF_DIRECTORY, out.path.string());
  EXPECT_EQ(printout(destination, "Abgebrochen\r\n"), dos::OK);
  EXPECT_TRUE(filesIn(out.path).empty());
  destination.finishPrinting();
  ASSERT_EQ(filesIn(out.path).size(), 1u);
  EXPECT_NE(pdftotext(readFile(out.path / filesIn(out.path)[0])).find("Abgebrochen"), std::string::npos);
  destination.finishPrinting();  // nothing more on the sheet: no second file
  EXPECT_EQ(filesIn(out.path).size(), 1u);
}

// One send of the program: a printout or a control string.
int send(PrintDestination& destination, std::string_view bytes, PrinterJob job) {
  if (int code = destination.open({}, job); code != dos::OK) return code;
  const int written = destination.write(bytesOf(bytes));
  const int closed = destination.close();
  return written != dos::OK ? written : closed;
}

TEST(ControlStrings, ACommandCutOffGoesOnInTheNextControlString) {
  // ESC at the end of one control string, E in the next: bold, as a printer's
  // byte stream has it. A command left unfinished when a printout begins is
  // dropped: ESC, then a printout starting with "E", prints the E.
  TempDir out;
  PrintDestination destination(Kind::PDF_DIRECTORY, out.path.string());
  EXPECT_EQ(send(destination, "\x1b", PrinterJob::CONTROL_STRING), dos::OK);
  EXPECT_EQ(send(destination, "E", PrinterJob::CONTROL_STRING), dos::OK);
  EXPECT_EQ(send(destination, "Fett\r\n\x0c", PrinterJob::PRINTOUT), dos::OK);
  EXPECT_EQ(send(destination,
                 "\x1b"
                 "F\x1b",
                 PrinterJob::CONTROL_STRING),
            dos::OK);
  EXPECT_EQ(send(destination, "Eins\r\n\x0c", PrinterJob::PRINTOUT), dos::OK);
  const auto names = filesIn(out.path);
  ASSERT_EQ(names.size(), 2u);
  const std::string bold = readFile(out.path / names[0]);
  EXPECT_NE(pdftotext(bold).find("Fett"), std::string::npos);
  EXPECT_NE(pdffonts(bold).find("DejaVuSansMono-Bold"), std::string::npos);
  const std::string plain = readFile(out.path / names[1]);
  EXPECT_NE(pdftotext(plain).find("Eins"), std::string::npos);
  EXPECT_EQ(pdffonts(plain).find("Bold"), std::string::npos);
}

TEST(PdfDirectory, LetterPaper) {
  TempDir out;
  PrintDestination destination(Kind::PDF_DIRECTORY, out.path.string(), Paper::LETTER);
  EXPECT_EQ(printout(destination, "Letter\x0c"), dos::OK);
  ASSERT_EQ(filesIn(out.path).size(), 1u);
  EXPECT_NE(pdfinfo(readFile(out.path / filesIn(out.path)[0])).find("612 x 792 pts (letter)"),
            std::string::npos);
}

TEST(PdfSpooler, EachPrintoutIsOnePdfJobWithATitle) {
  std::vector<std::pair<std::string, std::string>> jobs;
  {
    FakeSpooler spooler;  // PATH holds only the fake tools while it lives
    spooler.lp(0);
    PrintDestination destination = PrintDestination::fromSetting("lp:office", ".");
    ASSERT_EQ(destination.kind(), Kind::PDF_SPOOLER);
    EXPECT_EQ(printout(destination, "\x1b@"), dos::OK);  // no job
    EXPECT_EQ(printout(destination, "Brief an Hans\r\n\x0c"), dos::OK);
    EXPECT_EQ(printout(destination,
                       "\x1b"
                       "E"),
              dos::OK);  // a control string keeps the name
    EXPECT_EQ(printout(destination, "Brief an Grete\r\n\x0c", "GR\x9aSSE.TXT"), dos::OK);
    EXPECT_EQ(printout(destination, "Brief an Otto\r\n\x0c", ""), dos::OK);
    jobs = spooler.received();
  }
  ASSERT_EQ(jobs.size(), 3u);
  // The job names the text file it comes from (in UTF-8), once there is one.
  std::map<std::string, std::string> titles;  // addressee -> job title
  for (const auto& [job, args] : jobs) {
    const std::string text = pdftotext(job);
    for (const char* who : {"Hans", "Grete", "Otto"})
      if (text.find(std::string("Brief an ") + who) != std::string::npos) titles[who] = linesOf(args).at(3);
  }
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_EQ(titles["Hans"].substr(0, 18), "zPA: Ausdruck vom ");
  EXPECT_EQ(titles["Grete"].substr(0, 31), "zPA: GR\u00dcSSE.TXT, Ausdruck vom ");
  EXPECT_EQ(titles["Otto"].substr(0, 31), "zPA: GR\u00dcSSE.TXT, Ausdruck vom ");
  const auto args = linesOf(jobs[0].second);
  ASSERT_GE(args.size(), 4u) << jobs[0].second;
  EXPECT_EQ(args[0], "-d");
  EXPECT_EQ(args[1], "office");
  EXPECT_EQ(args[2], "-t");
  for (const auto& job : jobs) EXPECT_EQ(job.second.find("raw"), std::string::npos);
}

TEST(PdfSpooler, ARefusedJobFailsAndKeepsTheSpoolersWords) {
  FakeSpooler spooler;
  spooler.lp(1, "lp: The printer or class does not exist.");
  PrintDestination destination(Kind::PDF_SPOOLER, "nirgends");
  EXPECT_EQ(printout(destination, "Brief\r\n\x0c"), dos::DEVICE_IO_ERROR);
  const auto notes = destination.takeNotes();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "Druckauftrag abgelehnt: lp: The printer or class does not exist.");
  EXPECT_TRUE(destination.takeNotes().empty());
}

TEST(PdfSpooler, ASpoolerThatStopsReadingFailsThePrintout) {
  FakeSpooler spooler;
  spooler.lp(0, "lp: kaputt");
  spooler.lpReadsOnly(100);
  PrintDestination destination(Kind::PDF_SPOOLER, "office");
  // Enough pages that the PDF is written while they are laid out, more than
  // a pipe holds, so that the writes find lp gone.
  std::string letter;
  for (int page = 0; page < 300; ++page) {
    for (int line = 0; line < 20; ++line)
      letter +=
          "Seite " + std::to_string(page) + " Zeile " + std::to_string(line) + std::string(60, 'x') + "\r\n";
    letter += "\x0c";
  }
  EXPECT_EQ(printout(destination, letter), dos::DEVICE_IO_ERROR);
  EXPECT_EQ(destination.takeNotes(), (std::vector<std::string>{"Druckauftrag abgelehnt: lp: kaputt"}));
  // The next printout is a job of its own again.
  spooler.lpReadsOnly(100000000);
  EXPECT_EQ(printout(destination, "Brief\r\n\x0c"), dos::OK);
}

// A wait check as the terminal's Esc: true once the wait has lasted so long.
WaitCheck escAfter(std::chrono::milliseconds when) {
  return [when, start = std::optional<Clock::time_point>()]() mutable {
    if (!start) start = Clock::now();
    return Clock::now() - *start >= when;
  };
}

// A spooler that is there but does not answer (lpstat or lp hang): the
// printout waits for it until it is given up, and then fails with the reason
// in words; it never goes to a PDF file instead. Given up by the user's Esc,
// or, without a wait check, after the spooler's patience (here short).
TEST(SilentSpooler, APrintoutNeverGoesElsewhereInstead) {
  using std::chrono::milliseconds;
  const milliseconds patience(300);
  struct Case {
    const char* what;
    bool esc;  // a wait check that gives up after the patience, else none
  };
  for (const Case c : {Case{"Esc", true}, Case{"patience", false}}) {
    SCOPED_TRACE(c.what);
    FakeSpooler spooler;
    spooler.hangs("lpstat");
    TempDir data;
    const WaitCheck check = c.esc ? escAfter(patience) : WaitCheck{};
    auto start = Clock::now();
    PrintDestination unset =
        PrintDestination::fromSetting(std::nullopt, data.path, Paper::A4, check, patience);
    EXPECT_GE(Clock::now() - start, patience) << "the wait ended before it was given up";
    EXPECT_LT(Clock::now() - start, patience + std::chrono::seconds(5));
    EXPECT_EQ(unset.kind(), Kind::SPOOLER_SILENT);
    unset.setWaitCheck(c.esc ? escAfter(patience) : WaitCheck{});
    EXPECT_EQ(unset.status(), 223);
    EXPECT_EQ(printout(unset, "Brief\r\n\x0c"), dos::DEVICE_IO_ERROR);
    EXPECT_EQ(
        unset.takeNotes(),
        (std::vector<std::string>{"Ausdruck abgebrochen: der Druckspooler antwortet nicht (lpstat -d)"}));
    // The next printout asks again; the spooler now says it has no default printer.
    spooler.lpstat("no system default destination");
    EXPECT_EQ(printout(unset, "Brief\r\n\x0c"), dos::OK);
    EXPECT_EQ(unset.kind(), Kind::PDF_DATA_DIRECTORY);
    EXPECT_EQ(filesIn(data.path), std::vector<std::string>{"DRUCK001.PDF"});

    spooler.hangs("lp");
    PrintDestination queue = PrintDestination::fromSetting("lp:office", data.path);
    queue.setSpoolerPatience(patience);
    queue.setWaitCheck(c.esc ? escAfter(patience) : WaitCheck{});
    start = Clock::now();
    EXPECT_EQ(printout(queue, "Brief\r\n\x0c"), dos::DEVICE_IO_ERROR);
    EXPECT_GE(Clock::now() - start, patience);
    EXPECT_EQ(queue.takeNotes(),
              (std::vector<std::string>{
                  "Druckauftrag abgebrochen: die Druckerwarteschlange antwortet nicht (lp)"}));
    PrintDestination raw = PrintDestination::fromSetting("lp-raw:office", data.path);
    raw.setSpoolerPatience(patience);
    raw.setWaitCheck(c.esc ? escAfter(patience) : WaitCheck{});
    EXPECT_EQ(printout(raw, "Brief\r\n\x0c"), dos::DEVICE_IO_ERROR);
    EXPECT_EQ(raw.takeNotes(),
              (std::vector<std::string>{
                  "Druckauftrag abgebrochen: die Druckerwarteschlange antwortet nicht (lp)"}));
    EXPECT_EQ(filesIn(data.path), std::vector<std::string>{"DRUCK001.PDF"});
  }
}

// An lp that stops taking its job (a printout larger than a pipe holds) is
// waited for in the same way, and its job is not handed over half.
TEST(SilentSpooler, AnLpThatStopsTakingTheJobIsWaitedForInTheSameWay) {
  const std::chrono::milliseconds patience(300);
  std::string letter;
  for (int page = 0; page < 300; ++page) {
    for (int line = 0; line < 20; ++line)
      letter +=
          "Seite " + std::to_string(page) + " Zeile " + std::to_string(line) + std::string(60, 'x') + "\r\n";
    letter += "\x0c";
  }
  for (const bool esc : {true, false}) {
    SCOPED_TRACE(esc ? "Esc" : "patience");
    FakeSpooler spooler;
    spooler.hangs("lp");
    for (const char* setting : {"lp:office", "lp-raw:office"}) {
      SCOPED_TRACE(setting);
      PrintDestination queue = PrintDestination::fromSetting(setting, ".");
      queue.setSpoolerPatience(patience);
      queue.setWaitCheck(esc ? escAfter(patience) : WaitCheck{});
      const auto start = Clock::now();
      EXPECT_NE(printout(queue, letter), dos::OK);
      EXPECT_GE(Clock::now() - start, patience);
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
      EXPECT_EQ(queue.takeNotes(),
                (std::vector<std::string>{
                    "Druckauftrag abgebrochen: die Druckerwarteschlange antwortet nicht (lp)"}));
    }
  }
}

// With a wait check there is no time limit at all: only the check ends the wait.
TEST(SilentSpooler, WithAWaitCheckTheWaitLastsUntilItGivesUp) {
  FakeSpooler spooler;
  spooler.hangs("lpstat");
  TempDir data;
  // The patience is far shorter than the wait: a limit would end the wait first.
  const auto start = Clock::now();
  PrintDestination unset =
      PrintDestination::fromSetting(std::nullopt, data.path, Paper::A4,
                                    escAfter(std::chrono::milliseconds(600)), std::chrono::milliseconds(50));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(600));
  EXPECT_EQ(unset.kind(), Kind::SPOOLER_SILENT);
}

// No spooler at all: no lpstat, or one without a default printer, and the
// printouts go to DRUCKnnn.PDF in the data directory.
TEST(SilentSpooler, WithoutASpoolerPrintoutsGoToTheDataDirectory) {
  FakeSpooler spooler;  // no lpstat on PATH
  TempDir data;
  EXPECT_EQ(PrintDestination::fromSetting(std::nullopt, data.path).kind(), Kind::PDF_DATA_DIRECTORY);
  spooler.lpstat("lpstat: No destinations added.");
  EXPECT_EQ(PrintDestination::fromSetting(std::nullopt, data.path).kind(), Kind::PDF_DATA_DIRECTORY);
}

TEST(PdfSpooler, WithoutASpoolerThePrintoutFails) {
  FakeSpooler spooler;  // no lp on PATH
  PrintDestination destination(Kind::PDF_SPOOLER, "");
  EXPECT_EQ(printout(destination, "Brief\r\n\x0c"), dos::DEVICE_IO_ERROR);
  EXPECT_EQ(destination.takeNotes().size(), 1u);
}

TEST(RawSpooler, ARefusedJobKeepsTheSpoolersWords) {
  FakeSpooler spooler;
  spooler.lp(1, "lp: Unbekannte Warteschlange");
  PrintDestination destination(Kind::RAW_SPOOLER, "nirgends");
  EXPECT_EQ(printout(destination, "Brief\r\n\x0c"), dos::DEVICE_IO_ERROR);
  EXPECT_EQ(destination.takeNotes(),
            (std::vector<std::string>{"Druckauftrag abgelehnt: lp: Unbekannte Warteschlange"}));
  // The raw job is the bytes as they are.
  ASSERT_EQ(spooler.received().size(), 1u);
  EXPECT_EQ(spooler.received()[0].first, "Brief\r\n\x0c");
}

}  // namespace
}  // namespace zpa
