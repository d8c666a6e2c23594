// Every write path of the program with its Nth disk step failed (the printer's
// Nth write for the printout), for N = 0, 1, 2, ... until the operation goes
// through. After each failure the program tells the truth: it shows a failure
// message and no success, the files are as before or wholly as after, nothing
// temporary is left and the next try in the same screen succeeds - or, where
// the fault came after the change was made, it says the operation went
// through and the files are as after, also at the next start.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WritePaths.h"

namespace zpa::test {
namespace {

constexpr long MOST_STEPS = 100;  // a loop that goes on longer than this is itself a fault

// The codes a step fails with: one that waits for a key, two plain messages.
std::vector<int> faultCodes(Medium medium) {
  if (medium == Medium::PRINTER) return {dos::DEVICE_IO_ERROR, dos::DEVICE_TIMEOUT};
  return {dos::DEVICE_IO_ERROR, dos::DISK_FULL, dos::WRITE_PROTECTED};
}

// The rescue file's bytes when the rescue goes through.
std::string rescueText(const Attempt& reference) {
  for (const auto& [name, bytes] : visibleFiles(reference.first.files)) {
    if (isEmergencyName(name) && reference.before.count(name) == 0) return bytes;
  }
  return {};
}

// What an attempt reported as failed may leave, by medium; empty when it is acceptable.
std::string judgeFailure(const WritePath& path, const Attempt& reference, const Attempt& a) {
  const DirectoryState now = asTheProgramReadsThem(a.first.files);
  const DirectoryState before = asTheProgramReadsThem(reference.before);
  const DirectoryState after = asTheProgramReadsThem(reference.first.files);
  // Old bytes intact or new ones complete; the next try shows whether a
  // failure that had already made its change may be tried again.
  if (path.medium != Medium::PRINTER) return unlikeBeforeOrAfter(path, now, before, after);
  if (now != before) return "the printout changed files:" + describe(now);
  // The lines printed before the failure stay printed.
  const std::string& whole = reference.first.printed;
  const std::string& printed = a.first.printed;
  if (!whole.starts_with(printed)) return "the printer got bytes of no printout";
  if (!printed.empty() && !printed.ends_with("\r\n")) return "the printout stops inside a line";
  return {};
}

// What the next try must leave; empty when it did.
std::string judgeRetry(const WritePath& path, const Attempt& reference, const Attempt& a) {
  const DirectoryState now = asTheProgramReadsThem(a.retry.files);
  const DirectoryState after = asTheProgramReadsThem(reference.first.files);
  switch (path.medium) {
    case Medium::DISK:
      if (now != after) return "the next try did not leave the files as a success does:" + describe(now);
      return {};
    case Medium::PRINTER:
      if (a.retry.printed != a.first.printed + reference.first.printed)
        return "the next try printed no whole text";
      return {};
    case Medium::EMERGENCY: {
      const std::string whole = rescueText(reference);
      const bool saved = std::any_of(now.begin(), now.end(), [&](const auto& file) {
        return isEmergencyName(file.first) && file.second == whole;
      });
      if (!saved) return "the next rescue wrote no whole text";
      return {};
    }
  }
  return {};
}

// The checks after an attempt that met its fault. Either the program reports
// the failure - no success message, the files as before or wholly as after,
// nothing temporary left, and the next try in the same screen goes through -
// or the fault met a step after the change was made, the program says it went
// through, and it did: the files as after, now and at the next start.
void checkFailedAttempt(const WritePath& path, const Attempt& reference, const Attempt& a,
                        const std::filesystem::path& directory, const std::string& where) {
  if (a.first.toldDone) {
    const DirectoryState after = asTheProgramReadsThem(reference.first.files);
    EXPECT_TRUE(asTheProgramReadsThem(a.first.files) == after)
        << where << ": done, the program says, but the files are"
        << describe(asTheProgramReadsThem(a.first.files));
    if (path.medium == Medium::PRINTER) {
      EXPECT_EQ(a.first.printed, reference.first.printed) << where << ": a failed printout was not reported";
    }
    EXPECT_EQ(hiddenFiles(a.first.files), std::vector<std::string>{}) << where << ": a temporary was left";
    if (path.unsaved) {
      EXPECT_FALSE(a.first.unsaved) << where;
    }
    EXPECT_TRUE(asTheProgramReadsThem(filesAtNextStart(path, directory)) == after)
        << where << ": done, the program said, but the next start finds it undone";
    return;
  }
  if (path.medium == Medium::EMERGENCY) {
    // At a hang-up nobody reads a message: the program only must not count the text as saved.
    EXPECT_FALSE(a.first.rescued) << where;
  } else {
    EXPECT_TRUE(a.first.failureShown) << where << ": no failure message";
    EXPECT_FALSE(a.first.successShown) << where << ": a success was reported";
    if (path.unsaved) {
      EXPECT_TRUE(a.first.unsaved) << where << ": a failed save counts the work as saved";
    }
  }
  EXPECT_EQ(judgeFailure(path, reference, a), "") << where;
  EXPECT_EQ(hiddenFiles(a.first.files), std::vector<std::string>{}) << where << ": a temporary was left";

  ASSERT_TRUE(a.retry.seen) << where << ": no next try";
  if (path.medium == Medium::EMERGENCY) {
    EXPECT_TRUE(a.retry.rescued) << where;
  } else {
    EXPECT_FALSE(a.retry.failureShown) << where << ": the next try failed";
    if (!path.success.empty()) {
      EXPECT_TRUE(a.retry.successShown) << where << ": the next try reported no success";
    }
  }
  EXPECT_EQ(judgeRetry(path, reference, a), "") << where;
  EXPECT_EQ(hiddenFiles(a.retry.files), std::vector<std::string>{}) << where << ": a temporary was left";
}

// An attempt that did not hit its fault went through as one without it.
void checkDone(const Attempt& reference, const Attempt& a, const std::string& where) {
  EXPECT_TRUE(asTheProgramReadsThem(a.first.files) == asTheProgramReadsThem(reference.first.files))
      << where << ":" << describe(asTheProgramReadsThem(a.first.files));
}

class WritePathTest : public ::testing::TestWithParam<WritePath> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(compiledPagesDir().empty())
        << "ZPA_PAGES_DIR must name the compiled screens (ctest sets it)";
  }
  // The operation without a fault: what it writes and shows.
  void runReference() {
    const WritePath& path = GetParam();
    reference = attempt(path, dir.path, Fault{});
    ASSERT_TRUE(reference.first.seen) << "the operation did not come back to a wait for a key";
    ASSERT_GT(reference.first.steps, 0) << "the operation wrote nothing";
    ASSERT_TRUE(path.medium == Medium::PRINTER ||
                visibleFiles(reference.first.files) != visibleFiles(reference.before))
        << "the operation changed nothing";
    ASSERT_FALSE(reference.first.failureShown);
    if (!path.success.empty()) {
      ASSERT_TRUE(reference.first.successShown) << path.success;
    }
    if (path.unsaved) {
      ASSERT_FALSE(reference.first.unsaved) << "a success leaves nothing unsaved";
    }
  }
  TempDir dir;
  Attempt reference;
};

class FaultLoop : public WritePathTest {};
class FullDiskLoop : public WritePathTest {};

TEST_P(FaultLoop, EveryFailedStepIsReportedTruthfully) {
  const WritePath& path = GetParam();
  if (path.pending.steps != nullptr) GTEST_SKIP() << path.pending.steps;
  ASSERT_NO_FATAL_FAILURE(runReference());

  int failures = 0;    // attempts reported as failed
  int lateFaults = 0;  // attempts whose fault came after the change was made, reported as done
  for (int code : faultCodes(path.medium)) {
    for (long n = 0;; ++n) {
      ASSERT_LT(n, MOST_STEPS) << "code " << code;
      const Attempt a = attempt(path, dir.path, Fault{Fault::Kind::FAIL, n, code});
      const std::string where = "code " + std::to_string(code) + ", step " + std::to_string(n);
      ASSERT_TRUE(a.first.seen) << where << ": the operation did not come back to a wait for a key";
      if (!a.first.hit) {
        // The operation took fewer steps than n: it went through, as without a fault.
        EXPECT_EQ(n, reference.first.steps) << where << ": the loop ends where the operation's steps end";
        checkDone(reference, a, where);
        break;
      }
      ++(a.first.toldDone ? lateFaults : failures);
      checkFailedAttempt(path, reference, a, dir.path, where);
    }
  }
  RecordProperty("steps", static_cast<int>(reference.first.steps));
  RecordProperty("failures", failures);
  RecordProperty("late", lateFaults);
}

// The disk stays full from its Bth byte on, for B = 0, 8, 16, ... until the
// operation goes through, then every byte below that one; and a disk that is
// write-protected. Unlike a single failed step these stay, so the recovery of
// a failure meets them too.
TEST_P(FullDiskLoop, ADiskThatStaysFullOrProtectedIsReportedTruthfully) {
  const WritePath& path = GetParam();
  if (path.pending.stuck != nullptr) GTEST_SKIP() << path.pending.stuck;
  ASSERT_NO_FATAL_FAILURE(runReference());

  const Attempt protectedDisk = attempt(path, dir.path, Fault{Fault::Kind::PROTECTED});
  ASSERT_TRUE(protectedDisk.first.seen);
  ASSERT_TRUE(protectedDisk.first.hit) << "a write-protected disk took the operation";
  checkFailedAttempt(path, reference, protectedDisk, dir.path, "write-protected");

  constexpr long STRIDE = 8;
  constexpr long MOST_BYTES = 8192;
  int failures = 0;
  long enough = -1;  // the first budget found that the operation goes through with
  for (long budget = 0; enough < 0; budget += STRIDE) {
    ASSERT_LT(budget, MOST_BYTES);
    const Attempt a = attempt(path, dir.path, Fault{Fault::Kind::FULL, budget});
    const std::string where = "full after " + std::to_string(budget) + " bytes";
    ASSERT_TRUE(a.first.seen) << where;
    if (!a.first.hit) {
      checkDone(reference, a, where);
      enough = budget;
      break;
    }
    ++failures;
    checkFailedAttempt(path, reference, a, dir.path, where);
  }
  for (long budget = std::max(0L, enough - STRIDE + 1); budget < enough; ++budget) {
    const Attempt a = attempt(path, dir.path, Fault{Fault::Kind::FULL, budget});
    const std::string where = "full after " + std::to_string(budget) + " bytes";
    ASSERT_TRUE(a.first.seen) << where;
    if (!a.first.hit) {
      checkDone(reference, a, where);
      continue;
    }
    ++failures;
    checkFailedAttempt(path, reference, a, dir.path, where);
  }
  RecordProperty("budgets", failures);
}

INSTANTIATE_TEST_SUITE_P(WritePaths, FaultLoop, ::testing::ValuesIn(writePaths()), pathName);
INSTANTIATE_TEST_SUITE_P(WritePaths, FullDiskLoop, ::testing::ValuesIn(diskWritePaths()), pathName);

}  // namespace
}  // namespace zpa::test
