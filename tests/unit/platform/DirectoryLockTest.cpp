/*
 * Checks DirectoryLock across process borders: the test process or a forked child holds a
 * directory, and lockInChild probes it from another child. The probe's result comes back as that
 * child's exit status. Each probe's own lock ends with its process, so successive probes meet only
 * the holder's lock.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestHost.h"
#include "platform/DirectoryLock.h"

namespace zpa {
namespace {

// What a second process gets when it tries the lock of directory.
DirectoryLock::Result lockInChild(const std::filesystem::path& directory,
                                  DirectoryLock::Use use = DirectoryLock::Use::ALONE) {
  const pid_t child = fork();
  if (child == 0) {
    DirectoryLock lock;
    // _exit skips the test runner's exit handlers copied by fork. Only the low eight bits reach
    // the parent, so Result values must stay within 0 to 255.
    _exit(static_cast<int>(lock.lock(directory, use)));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return static_cast<DirectoryLock::Result>(WEXITSTATUS(status));
}

TEST(DirectoryLock, ASecondProgramFindsTheDirectoryInUseUntilTheFirstEnds) {
  test::TempDir dir;
  {
    DirectoryLock first;
    ASSERT_EQ(first.lock(dir.path), DirectoryLock::Result::LOCKED);
    EXPECT_EQ(lockInChild(dir.path), DirectoryLock::Result::IN_USE);
  }
  EXPECT_EQ(lockInChild(dir.path), DirectoryLock::Result::LOCKED);
}

TEST(DirectoryLock, SharedUsersShareItButNeverWithOneThatWorksAlone) {
  using Use = DirectoryLock::Use;
  test::TempDir dir;
  {
    DirectoryLock program;
    ASSERT_EQ(program.lock(dir.path, Use::ALONE), DirectoryLock::Result::LOCKED);
    EXPECT_EQ(lockInChild(dir.path, Use::SHARED), DirectoryLock::Result::IN_USE);
  }
  {
    DirectoryLock tool;
    ASSERT_EQ(tool.lock(dir.path, Use::SHARED), DirectoryLock::Result::LOCKED);
    EXPECT_EQ(lockInChild(dir.path, Use::SHARED), DirectoryLock::Result::LOCKED);
    EXPECT_EQ(lockInChild(dir.path, Use::ALONE), DirectoryLock::Result::IN_USE);
  }
}

TEST(DirectoryLock, AProgramKilledWhileHoldingItLeavesTheDirectoryFree) {
  test::TempDir dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    DirectoryLock lock;
    const char held = lock.lock(dir.path) == DirectoryLock::Result::LOCKED ? 'y' : 'n';
    // The byte goes out only after the lock attempt, so the parent's blocking read keeps it from
    // probing too early.
    if (write(ready[1], &held, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  close(ready[1]);
  ASSERT_EQ(held, 'y');
  EXPECT_EQ(lockInChild(dir.path), DirectoryLock::Result::IN_USE);
  kill(holder, SIGKILL);
  // kill only sends the signal; waiting until the holder has ended ensures its descriptors are
  // closed before the next probe.
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(lockInChild(dir.path), DirectoryLock::Result::LOCKED);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));  // the lock made no file
}

TEST(DirectoryLock, AMissingDirectoryIsAFailureWithItsReason) {
  test::TempDir dir;
  DirectoryLock lock;
  EXPECT_EQ(lock.lock(dir.path / "fehlt"), DirectoryLock::Result::FAILED);
  EXPECT_FALSE(lock.error().empty());
}

}  // namespace
}  // namespace zpa
