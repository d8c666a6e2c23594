/*
 * Drives PrintDestination through open, write and close for files, devices and print queues, and
 * checks the DOS code each step returns. Files and devices are tried on the real file system,
 * while queues go to a FakeSpooler that stands in for lp and hands back each job's contents and
 * arguments. Where an error appears depends on the kind: a file or device fails in open(), a
 * spooler only at the first byte or in close(). Callers therefore have to check all three results.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FakeSpooler.h"
#include "Poppler.h"
#include "TestHost.h"
#include "host/printout/PrintDestination.h"
#include "platform/DosError.h"

namespace zpa {
namespace {

using test::TempDir;

using Kind = PrintDestination::Kind;

// Closing ends a printout but not the file: the next open() continues behind what is there,
// including text that was in the file before the first printout. The status is 223 even before
// open().
TEST(FileTarget, AppendsEveryPrintoutAndIsAlwaysReady) {
  TempDir data;
  data.write("LPT1.PRN", "vorher|");
  PrintDestination target(Kind::FILE, (data.path / "LPT1.PRN").string());
  EXPECT_EQ(target.status(), 223);
  ASSERT_EQ(target.open(), dos::OK);
  EXPECT_EQ(target.write(bytesOf("eins\r\n")), dos::OK);
  EXPECT_EQ(target.write(bytesOf("\f")), dos::OK);
  EXPECT_EQ(target.close(), dos::OK);
  ASSERT_EQ(target.open(), dos::OK);
  // The explicit length of 2 keeps the NUL byte; built from the literal alone, the string would
  // end after ESC. The file has to receive control bytes unchanged.
  EXPECT_EQ(target.write(bytesOf(std::string("\x1b\x00", 2))), dos::OK);
  EXPECT_EQ(target.close(), dos::OK);
  EXPECT_EQ(data.read("LPT1.PRN"), "vorher|eins\r\n\f" + std::string("\x1b\x00", 2));
}

// The directory is missing, so open() fails. A write after that reports the error again instead of
// dropping the byte silently, and close() returns OK because nothing is open.
TEST(FileTarget, AFileThatCannotBeWrittenIsADeviceError) {
  TempDir data;
  PrintDestination target(Kind::FILE, (data.path / "fehlt" / "LPT1.PRN").string());
  EXPECT_EQ(target.open(), dos::DEVICE_IO_ERROR);
  EXPECT_EQ(target.write(bytesOf("x")), dos::DEVICE_IO_ERROR);
  EXPECT_EQ(target.close(), dos::OK);
}

// Opening must fail both for a link to an existing file and for one whose target does not exist.
// Following the first would append to a file elsewhere, following the second would create one
// there.
TEST(FileTarget, ALinkUnderTheFileNameIsNeverFollowed) {
  TempDir data;
  TempDir elsewhere;
  const auto victim = elsewhere.path / "fremd";
  for (const bool dangling : {false, true}) {
    if (!dangling) elsewhere.write("fremd", "bleibt");
    // Removes the link of the first round, not the file it points to. In the first round there is
    // nothing to remove, which is no error.
    std::filesystem::remove(data.path / "LPT1.PRN");
    std::filesystem::create_symlink(dangling ? elsewhere.path / "neu" : victim, data.path / "LPT1.PRN");
    PrintDestination target(Kind::FILE, (data.path / "LPT1.PRN").string());
    EXPECT_NE(target.open(), dos::OK) << dangling;
    EXPECT_NE(target.write(bytesOf("Brief\f")), dos::OK) << dangling;
    EXPECT_EQ(target.close(), dos::OK);
  }
  // Checked after both rounds: the linked file has kept its contents and the dangling link has not
  // brought its target into being.
  EXPECT_EQ(elsewhere.read("fremd"), "bleibt");
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path / "neu"));
}

// Opening a pipe for writing normally blocks until somebody reads from it, which would hang the
// program. Here open() has to return an error at once. The setting is a plain path, which
// fromSetting() takes as a file.
TEST(FileTarget, ANamedPipeWithoutAReaderFailsAtOnce) {
  TempDir data;
  const auto fifo = data.path / "drucker.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PrintDestination target = PrintDestination::fromSetting(fifo.string(), data.path);
  EXPECT_EQ(target.kind(), Kind::FILE);
  EXPECT_EQ(target.open(), dos::DEVICE_IO_ERROR);
}

// /dev/null is a device that can be opened but has no printer status to ask for. It counts as
// ready, with the same 223 before and after open().
TEST(DeviceTarget, WithoutAStatusRegisterItIsReady) {
  PrintDestination target(Kind::DEVICE, "/dev/null");
  EXPECT_EQ(target.status(), 223);
  ASSERT_EQ(target.open(), dos::OK);
  EXPECT_EQ(target.status(), 223);
  EXPECT_EQ(target.write(bytesOf("abc")), dos::OK);
  EXPECT_EQ(target.close(), dos::OK);
}

// Unlike a file target, a device is never created: a missing one gives status 0, open() fails, and
// no ordinary file may appear under its name.
TEST(DeviceTarget, AMissingDeviceIsNotReadyAndCannotBeOpened) {
  PrintDestination target(Kind::DEVICE, "/dev/zpa-no-such-lp");
  EXPECT_EQ(target.status(), 0);
  EXPECT_EQ(target.open(), dos::DEVICE_IO_ERROR);
  EXPECT_FALSE(std::filesystem::exists("/dev/zpa-no-such-lp"));
}

// A queue name that starts with a hyphen is not accepted. fromSetting() still returns a
// destination, but one with status 0 that cannot be opened.
TEST(InvalidTarget, IsNeverReadyAndRefusesOutput) {
  PrintDestination target = PrintDestination::fromSetting("lp:-x", ".");
  EXPECT_EQ(target.status(), 0);
  EXPECT_EQ(target.open(), dos::DEVICE_IO_ERROR);
}

// One open() and close() pair makes one job, however many writes lie between them. The two writes
// here arrive joined as a single job.
TEST(SpoolerTarget, EveryPrintoutIsOneRawJob) {
  FakeSpooler spooler;
  spooler.lp(0);
  PrintDestination target(Kind::RAW_SPOOLER, "office");
  EXPECT_EQ(target.status(), 223);
  ASSERT_EQ(target.open(), dos::OK);
  EXPECT_EQ(target.write(bytesOf("Zeile\r\n")), dos::OK);
  EXPECT_EQ(target.write(bytesOf("\f")), dos::OK);
  EXPECT_EQ(target.close(), dos::OK);
  // A control string is a job of its own; nothing written is no job at all.
  ASSERT_EQ(target.open(), dos::OK);
  EXPECT_EQ(target.write(bytesOf("\x1b"
                                 "E")),
            dos::OK);
  EXPECT_EQ(target.close(), dos::OK);
  ASSERT_EQ(target.open(), dos::OK);
  EXPECT_EQ(target.close(), dos::OK);

  // The arguments of lp, one to a line, so the title stays a single argument in spite of its
  // blanks. The raw option asks the spooler to pass the bytes on unfiltered.
  const std::string args = "-d\noffice\n-t\nzPA: Ausdruck vom <Zeit>\n-o\nraw\n";
  // The jobs come back ordered by their contents, not by time: ESC sorts before Z, so the control
  // string sent second stands first. The empty third printout is missing.
  EXPECT_EQ(spooler.received(), (std::vector<std::pair<std::string, std::string>>{{"\x1b"
                                                                                   "E",
                                                                                   args},
                                                                                  {"Zeile\r\n\f", args}}));
}

TEST(SpoolerTarget, RawJobsHaveTheTitlesOfPdfJobs) {
  // The same printouts and control strings to a raw and to a PDF queue: each
  // job's title (-t) is the same, naming the text file once there is one.
  std::map<std::string, std::vector<std::string>> titles;  // kind -> titles in order of the jobs
  for (const Kind kind : {Kind::RAW_SPOOLER, Kind::PDF_SPOOLER}) {
    FakeSpooler spooler;
    spooler.lp(0);
    PrintDestination target(kind, "office");
    // An ASSERT that fails in here leaves only the lambda, not the test, so the later calls still
    // run.
    const auto send = [&](std::string_view bytes, PrinterJob job, std::string_view name = {}) {
      ASSERT_EQ(target.open(name, job), dos::OK);
      EXPECT_EQ(target.write(bytesOf(bytes)), dos::OK);
      EXPECT_EQ(target.close(), dos::OK);
    };
    // The jobs are told apart by their first letter.
    send("A ohne Namen\f", PrinterJob::PRINTOUT);
    // The name arrives in the DOS character set, where \x9a is Ü, and has to appear in the title
    // as UTF-8.
    send("B Brief\f", PrinterJob::PRINTOUT, "GR\x9aSSE.TXT");
    send("C Steuerung\f", PrinterJob::CONTROL_STRING);
    send("D ohne Namen\f", PrinterJob::PRINTOUT);
    for (const auto& [job, args] : spooler.received()) {
      const auto lines = linesOf(args);
      const auto t = std::find(lines.begin(), lines.end(), "-t");
      ASSERT_NE(t, lines.end()) << args;
      ASSERT_NE(t + 1, lines.end()) << args;
      titles[kind == Kind::RAW_SPOOLER ? "raw" : "pdf"].push_back(*(t + 1));
    }
  }
  // Only the first job lacks the name. Once B has brought one, the control string C and the
  // unnamed printout D carry it too, so the target remembers the name across close() and open().
  const std::vector<std::string> expected = {
      "zPA: Ausdruck vom <Zeit>", "zPA: GR\u00dcSSE.TXT, Ausdruck vom <Zeit>",
      "zPA: GR\u00dcSSE.TXT, Ausdruck vom <Zeit>", "zPA: GR\u00dcSSE.TXT, Ausdruck vom <Zeit>"};
  EXPECT_EQ(titles["raw"], expected);
  // A PDF job's contents do not sort by the letters; its titles are the same set.
  std::sort(titles["pdf"].begin(), titles["pdf"].end());
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(titles["pdf"], sorted);
}

// With an empty queue name the -d option is left out altogether, not passed with an empty value,
// so lp chooses its default destination.
TEST(SpoolerTarget, TheDefaultDestinationGetsNoQueueArgument) {
  FakeSpooler spooler;
  spooler.lp(0);
  PrintDestination target(Kind::RAW_SPOOLER, "");
  ASSERT_EQ(target.open(), dos::OK);
  EXPECT_EQ(target.write(bytesOf("x")), dos::OK);
  EXPECT_EQ(target.close(), dos::OK);
  EXPECT_EQ(
      spooler.received(),
      (std::vector<std::pair<std::string, std::string>>{{"x", "-t\nzPA: Ausdruck vom <Zeit>\n-o\nraw\n"}}));
}

// The refusal is known only once lp has ended, so open() and write() both succeed and close() is
// the one place where the loss of the job shows.
TEST(SpoolerTarget, AJobTheSpoolerRefusesFailsWhenTheChannelCloses) {
  FakeSpooler spooler;
  spooler.lp(1);
  PrintDestination target(Kind::RAW_SPOOLER, "office");
  ASSERT_EQ(target.open(), dos::OK);
  EXPECT_EQ(target.write(bytesOf("x")), dos::OK);
  EXPECT_EQ(target.close(), dos::DEVICE_IO_ERROR);
}

// open() succeeds because it starts no job yet, which is also why an empty printout sends none.
// The first write needs lp and fails; close() then has no job to finish and returns OK.
TEST(SpoolerTarget, WithoutASpoolerTheFirstByteFails) {
  FakeSpooler spooler;  // no lp on PATH
  PrintDestination target(Kind::RAW_SPOOLER, "");
  ASSERT_EQ(target.open(), dos::OK);
  EXPECT_EQ(target.write(bytesOf("x")), dos::DEVICE_IO_ERROR);
  EXPECT_EQ(target.close(), dos::OK);
}

// The move happens in the middle of an open printout. The bytes written before it and after it
// must end up in one job, which the new object closes without opening it again.
TEST(SpoolerTarget, AMovedTargetKeepsItsJob) {
  FakeSpooler spooler;
  spooler.lp(0);
  PrintDestination first(Kind::RAW_SPOOLER, "office");
  ASSERT_EQ(first.open(), dos::OK);
  EXPECT_EQ(first.write(bytesOf("ab")), dos::OK);
  PrintDestination second = std::move(first);
  EXPECT_EQ(second.write(bytesOf("cd")), dos::OK);
  EXPECT_EQ(second.close(), dos::OK);
  EXPECT_EQ(spooler.received(), (std::vector<std::pair<std::string, std::string>>{
                                    {"abcd", "-d\noffice\n-t\nzPA: Ausdruck vom <Zeit>\n-o\nraw\n"}}));
}

}  // namespace
}  // namespace zpa
