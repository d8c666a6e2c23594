// A PDF printout into a directory places its file as every whole file of the
// program is placed: every step of that failed in turn, and a kill on the way.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FakeSpooler.h"
#include "TestHost.h"
#include "host/printout/PrintDestination.h"
#include "platform/Disk.h"
#include "platform/DiskFaults.h"
#include "platform/DosError.h"
#include "platform/HiddenName.h"

namespace zpa {
namespace {

using test::TempDir;
using Kind = PrintDestination::Kind;

// Everything in a directory, hidden names too, sorted.
std::vector<std::string> entriesOf(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int printout(PrintDestination& destination, std::string_view bytes) {
  if (int code = destination.open(); code != dos::OK) return code;
  const int written = destination.write(bytesOf(bytes));
  const int closed = destination.close();
  return written != dos::OK ? written : closed;
}

constexpr std::string_view LETTER = "Sehr geehrte Damen und Herren,\r\n\x0c";
constexpr long MOST_STEPS = 50;

class PdfPlacement : public ::testing::TestWithParam<Kind> {};

TEST_P(PdfPlacement, EveryFailedStepIsReportedAndLeavesNothing) {
  TempDir out;
  DiskFaults faults;
  PrintDestination destination(GetParam(), out.path.string());
  destination.useFileSystem(faults);

  std::vector<DiskStep> trace;
  faults.traceSteps(&trace);
  ASSERT_EQ(printout(destination, LETTER), dos::OK);
  faults.traceSteps(nullptr);
  ASSERT_EQ(entriesOf(out.path).size(), 1u);
  std::filesystem::remove_all(out.path);
  std::filesystem::create_directory(out.path);
  // The steps of placing a file, each of which the loop below fails once.
  const std::set<DiskStep> kinds(trace.begin(), trace.end());
  EXPECT_EQ(kinds, (std::set<DiskStep>{DiskStep::CREATE, DiskStep::WRITE, DiskStep::SYNC, DiskStep::CLOSE,
                                       DiskStep::RENAME, DiskStep::SYNC_DIRECTORY}));

  long step = 0;
  for (;; ++step) {
    ASSERT_LT(step, MOST_STEPS);
    const std::string where = "step " + std::to_string(step) + " failed";
    faults.resetSteps();
    faults.failStep(step);
    const int result = printout(destination, LETTER);
    faults.failStep(std::nullopt);
    if (faults.steps() <= step) {
      EXPECT_EQ(result, dos::OK) << where;
      break;
    }
    // The program shows message 28; the note says why, in the system's words.
    EXPECT_EQ(result, dos::DEVICE_IO_ERROR) << where;
    const auto notes = destination.takeNotes();
    ASSERT_EQ(notes.size(), 1u) << where;
    EXPECT_TRUE(notes[0].starts_with("Ausdruck nicht gespeichert: " + out.path.string())) << notes[0];
    EXPECT_TRUE(entriesOf(out.path).empty()) << where << ": no temporary, no half file";

    EXPECT_EQ(printout(destination, LETTER), dos::OK) << where << ": the next printout";
    const auto names = entriesOf(out.path);
    ASSERT_EQ(names.size(), 1u) << where;
    EXPECT_FALSE(isHiddenName(names[0])) << names[0];
    std::filesystem::remove(out.path / names[0]);
  }
  EXPECT_EQ(step, static_cast<long>(trace.size()));
}

TEST_P(PdfPlacement, TheTemporaryOfAKilledPrintoutGoesAtTheNextStart) {
  TempDir data;
  for (const DiskStep at : {DiskStep::WRITE, DiskStep::RENAME}) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Killed at the step, as a power cut ends the program; never back into the test runner.
      DiskFaults faults;
      PrintDestination destination(GetParam(), data.path.string());
      destination.useFileSystem(faults);
      faults.killAtStep(at == DiskStep::WRITE ? 1 : 4);  // CREATE, WRITE, SYNC, CLOSE, RENAME
      static_cast<void>(printout(destination, LETTER));
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const auto left = entriesOf(data.path);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(hiddenMiddle(left[0], TEMPORARY_SUFFIX).has_value()) << left[0];

    Disk(data.path).cleanUp();
    EXPECT_TRUE(entriesOf(data.path).empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Directories, PdfPlacement,
                         ::testing::Values(Kind::PDF_DIRECTORY, Kind::PDF_DATA_DIRECTORY),
                         [](const auto& instance) {
                           return instance.param == Kind::PDF_DIRECTORY ? std::string("Directory")
                                                                        : std::string("DataDirectory");
                         });

}  // namespace
}  // namespace zpa
