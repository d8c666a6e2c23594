// Every write path of the program with the process killed at its Nth disk
// step, as a power cut or kill -9 would end it, for N = 0, 1, 2, ... until the
// operation goes through: a child process runs the program and is killed
// there; the next start then finds the files as before or as after the
// operation, and nothing the crash left behind.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "WritePaths.h"

namespace zpa::test {
namespace {

constexpr long MOST_STEPS = 100;

class KillLoop : public ::testing::TestWithParam<WritePath> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(compiledPagesDir().empty())
        << "ZPA_PAGES_DIR must name the compiled screens (ctest sets it)";
  }
  TempDir dir;
};

TEST_P(KillLoop, TheNextStartFindsTheFilesAsBeforeOrAfter) {
  const WritePath& path = GetParam();
  if (path.pending.kills != nullptr) GTEST_SKIP() << path.pending.kills;

  const Attempt reference = attempt(path, dir.path, Fault{});
  ASSERT_TRUE(reference.first.seen);
  const DirectoryState before = asTheProgramReadsThem(reference.before);
  const DirectoryState after = asTheProgramReadsThem(reference.first.files);

  int kills = 0;
  int partial = 0;    // runs whose files right after the kill were neither before nor after
  int leftovers = 0;  // runs whose hidden files were still there after the next start
  for (long n = 0;; ++n) {
    ASSERT_LT(n, MOST_STEPS);
    const std::string where = "killed at step " + std::to_string(n);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never returns into the test runner: it is killed, or it ends here.
      try {
        attempt(path, dir.path, Fault{Fault::Kind::KILL, n});
      } catch (...) {
        ::_exit(4);
      }
      ::_exit(3);  // the operation never came back to a wait for a key
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << where << " (3: the operation did not end, 4: an exception)";
      EXPECT_EQ(n, reference.first.steps) << where << ": the loop ends where the operation's steps end";
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;
    ++kills;
    const DirectoryState crashed = directoryState(dir.path);
    if (const DirectoryState seen = asTheProgramReadsThem(crashed); seen != before && seen != after)
      ++partial;

    // The next start: the files as before or after, nothing of the crash
    // left, and an operation that had not happened goes through now.
    const Attempt next = attempt(path, dir.path, Fault{}, Start::AS_LEFT);
    ASSERT_TRUE(next.first.seen) << where << ": the next start did not get through the operation";
    const DirectoryState found = asTheProgramReadsThem(next.before);
    EXPECT_EQ(unlikeBeforeOrAfter(path, found, before, after), "") << where << ", at the next start";
    if (!hiddenFiles(next.before).empty()) {
      ++leftovers;
      ADD_FAILURE() << where << ": the next start left behind" << describe(next.before);
    }
    if (found == before) {
      EXPECT_FALSE(next.first.failureShown) << where << ": the operation fails after the next start";
      EXPECT_TRUE(path.success.empty() || next.first.successShown) << where;
      EXPECT_EQ(unlikeBeforeOrAfter(path, asTheProgramReadsThem(next.first.files), after, after), "")
          << where << ", the operation after the next start";
    }
  }
  RecordProperty("kills", kills);
  RecordProperty("partial", partial);
  RecordProperty("leftovers", leftovers);
}

// A printout writes nothing to the data directory: there is nothing for a crash to break.
INSTANTIATE_TEST_SUITE_P(WritePaths, KillLoop, ::testing::ValuesIn(diskWritePaths()), pathName);

}  // namespace
}  // namespace zpa::test
