// zpa-daten's output file with each step of its making failed in turn: every
// failure is reported, the target is as before or wholly as after, and no
// temporary is left. And a failed sync of the directory puts the old file back.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DatenFixture.h"
#include "daten/OutputFile.h"
#include "platform/DiskFaults.h"
#include "platform/DosError.h"

namespace zpa::daten::test {
namespace {

class OutputFileTest : public DatenTest {
 protected:
  std::vector<std::string> hidden() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path(""))) {
      const std::string name = e.path().filename().string();
      if (name.starts_with(".")) names.push_back(name);
    }
    return names;
  }
  // Writes "neu" to OUT.CSV through faults; true with the problem empty when that went through.
  bool writeNew(DiskFaults& faults, bool replace, std::string& problem) {
    OutputFile target(path("OUT.CSV"), replace, false, faults);
    if (!target.open(problem)) return false;
    std::fputs("neu", target.stream());
    return target.commit(problem);
  }
};

TEST_F(OutputFileTest, EveryFailedStepIsReportedAndLeavesTheTargetWhole) {
  struct Case {
    const char* what;
    bool existing;  // an old OUT.CSV, replaced as --force asks
  };
  for (const Case& c : {Case{"new file", false}, Case{"replaced file", true}}) {
    int failures = 0;
    for (long n = 0;; ++n) {
      ASSERT_LT(n, 20) << c.what;
      std::filesystem::remove(path("OUT.CSV"));
      if (c.existing) write("OUT.CSV", "alt");
      DiskFaults faults;
      faults.failStep(n);
      std::string problem;
      const bool done = writeNew(faults, c.existing, problem);
      const std::string where = std::string(c.what) + ", step " + std::to_string(n);
      EXPECT_EQ(hidden(), std::vector<std::string>{}) << where << ": a temporary was left";
      if (done) {
        EXPECT_EQ(problem, "") << where;
        EXPECT_EQ(read("OUT.CSV"), "neu") << where;
        EXPECT_EQ(faults.steps(), n) << where << ": the loop ends where the steps end";
        break;
      }
      ++failures;
      EXPECT_NE(problem.find("OUT.CSV"), std::string::npos) << where << ": " << problem;
      // Reported as failed: the old file, or none where there was none.
      if (c.existing) {
        EXPECT_EQ(read("OUT.CSV"), "alt") << where;
      } else {
        EXPECT_FALSE(std::filesystem::exists(path("OUT.CSV"))) << where;
      }
    }
    // The temporary made, synced, closed, renamed; the directory synced.
    EXPECT_GE(failures, 5) << c.what;
  }
}

TEST_F(OutputFileTest, AFailedDirectorySyncIsReportedWithTheOldFileBack) {
  write("OUT.CSV", "alt");
  DiskFaults faults;
  std::vector<DiskStep> trace;
  faults.traceSteps(&trace);
  std::string problem;
  ASSERT_TRUE(writeNew(faults, true, problem)) << problem;
  ASSERT_EQ(trace.back(), DiskStep::SYNC_DIRECTORY);
  const long last = static_cast<long>(trace.size()) - 1;

  write("OUT.CSV", "alt");
  DiskFaults failing;
  failing.failStep(last, dos::DEVICE_IO_ERROR);
  EXPECT_FALSE(writeNew(failing, true, problem));
  EXPECT_NE(problem.find("kann nicht geschrieben werden"), std::string::npos) << problem;
  EXPECT_EQ(read("OUT.CSV"), "alt");
  EXPECT_EQ(hidden(), std::vector<std::string>{});
}

}  // namespace
}  // namespace zpa::daten::test
