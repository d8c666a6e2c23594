/*
 * Exercises putting a file in place by way of a hidden temporary, so that its name holds either
 * the old bytes or the new ones, whole. The tests use replaceFile with a callback that writes the
 * content, or take FileReplacement through its stages: begin or beginUnique, write, then commit,
 * or finish followed by place. DiskFaults makes one chosen step fail, and the listing of the test
 * directory shows whether a temporary was left behind.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestHost.h"
#include "platform/Disk.h"
#include "platform/DiskFaults.h"
#include "platform/DosError.h"
#include "platform/FileReplacement.h"
#include "platform/HiddenName.h"

namespace zpa {
namespace {

class FileReplacementTest : public ::testing::Test {
 protected:
  test::TempDir dir;

  // Hidden names are listed too, so comparing with the exact list proves that no temporary
  // remains. Sorting is needed because a directory iterator gives no fixed order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The callback writes through the same file system that replaceFile works on, so an injected
  // fault can hit the write as well as the steps around it.
  int replaceThrough(FileSystem& fs, Overwrite overwrite, std::string_view bytes) {
    return replaceFile(fs, dir.path, "DRUCK.PDF", "druck-", overwrite,
                       [&](const PosixFile& file) { return fs.write(file, bytes); });
  }
};

TEST_F(FileReplacementTest, HiddenNamesAreMadeAndFoundInOnePlace) {
  EXPECT_EQ(hiddenName("BRIEF.TXT", TEMPORARY_SUFFIX), ".zpa-BRIEF.TXT.tmp");
  EXPECT_EQ(hiddenName("KUNDEN.ADR", JOURNAL_SUFFIX), ".zpa-KUNDEN.ADR.jnl");
  EXPECT_EQ(hiddenMiddle(".zpa-daten-A.CSV.12.tmp", TEMPORARY_SUFFIX), "daten-A.CSV.12");
  // An empty middle is still a match, because prefix and suffix are both there. It must stay
  // distinct from nullopt, which means that the name is not of this kind.
  EXPECT_EQ(hiddenMiddle(".zpa-.tmp", TEMPORARY_SUFFIX), "");
  EXPECT_EQ(hiddenMiddle(".zpa-K.ADR.jnl", TEMPORARY_SUFFIX), std::nullopt);
  EXPECT_EQ(hiddenMiddle("zpa-A.tmp", TEMPORARY_SUFFIX), std::nullopt);
  EXPECT_EQ(hiddenMiddle(".zpa.tmp", TEMPORARY_SUFFIX), std::nullopt);
  EXPECT_TRUE(isHiddenName(".zpa-x"));
  // The bare prefix does not count as a hidden name; something must follow it.
  EXPECT_FALSE(isHiddenName(".zpa-"));
  EXPECT_FALSE(isHiddenName(".hidden"));
}

TEST_F(FileReplacementTest, ReplacesWholeOrRefusesAnExistingName) {
  FileSystem plain;
  ASSERT_EQ(replaceFile(dir.path, "DRUCK.PDF", "druck-", Overwrite::NEVER, "eins"), dos::OK);
  EXPECT_EQ(dir.read("DRUCK.PDF"), "eins");
  EXPECT_EQ(replaceFile(dir.path, "DRUCK.PDF", "druck-", Overwrite::NEVER, "zwei"), dos::FILE_EXISTS);
  EXPECT_EQ(dir.read("DRUCK.PDF"), "eins");
  ASSERT_EQ(replaceThrough(plain, Overwrite::ALLOWED, "drei"), dos::OK);
  EXPECT_EQ(dir.read("DRUCK.PDF"), "drei");
  EXPECT_EQ(names(), std::vector<std::string>{"DRUCK.PDF"});
}

TEST_F(FileReplacementTest, AWriterThatFailsPutsNothingInPlace) {
  dir.write("DRUCK.PDF", "alt");
  FileSystem plain;
  // The writer's own error code comes back unchanged, not turned into a general one.
  EXPECT_EQ(replaceFile(plain, dir.path, "DRUCK.PDF", "druck-", Overwrite::ALLOWED,
                        [](const PosixFile&) { return dos::DEVICE_TIMEOUT; }),
            dos::DEVICE_TIMEOUT);
  EXPECT_EQ(dir.read("DRUCK.PDF"), "alt");
  EXPECT_EQ(names(), std::vector<std::string>{"DRUCK.PDF"});
}

// Every step failed in turn, for a new file and for one replaced: reported,
// the target as before (the old file back even when only the directory's sync
// failed), and nothing hidden left.
TEST_F(FileReplacementTest, EveryFailedStepLeavesTheOldFile) {
  for (const bool existing : {false, true}) {
    int failures = 0;
    // n is the step that fails, counted from 0. With six steps, n = 0 to 5 fail and n = 6 hits
    // nothing, which ends the loop; the limit of 20 stops it if success never comes.
    for (long n = 0;; ++n) {
      ASSERT_LT(n, 20);
      // Without this a file from an earlier round could remain, and Overwrite::NEVER would then
      // answer FILE_EXISTS instead of reaching the step to be failed.
      std::filesystem::remove(dir.path / "DRUCK.PDF");
      if (existing) dir.write("DRUCK.PDF", "alt");
      DiskFaults faults;
      faults.failStep(n);
      const int rc = replaceThrough(faults, existing ? Overwrite::ALLOWED : Overwrite::NEVER, "neu");
      if (rc == dos::OK) {
        EXPECT_EQ(dir.read("DRUCK.PDF"), "neu");
        EXPECT_EQ(faults.steps(), n);
        break;
      }
      ++failures;
      EXPECT_EQ(rc, dos::DEVICE_IO_ERROR) << n;
      EXPECT_EQ(names(), existing ? std::vector<std::string>{"DRUCK.PDF"} : std::vector<std::string>{}) << n;
      if (existing) {
        EXPECT_EQ(dir.read("DRUCK.PDF"), "alt") << n;
      }
    }
    EXPECT_EQ(failures, 6) << existing;  // made, written, synced, closed, renamed, directory synced
  }
}

// A writer that names its file only when it is done, with the first free name (the PDF printouts).
TEST_F(FileReplacementTest, AFinishedFileTakesTheFirstFreeName) {
  dir.write("DRUCK001.PDF", "alt");
  FileSystem plain;
  // The target name stays empty here, since it is given to place only after the content is
  // written.
  FileReplacement replacement(plain, dir.path, "");
  ASSERT_EQ(replacement.beginUnique("druck-"), dos::OK);
  ASSERT_EQ(plain.write(replacement.file(), "neu"), dos::OK);
  ASSERT_EQ(replacement.finish(), dos::OK);
  // A refused name must not use up the finished temporary: the next call places the same file
  // under another name.
  EXPECT_EQ(replacement.place("DRUCK001.PDF", Overwrite::NEVER), dos::FILE_EXISTS);
  EXPECT_EQ(replacement.place("DRUCK002.PDF", Overwrite::NEVER), dos::OK);
  EXPECT_EQ(dir.read("DRUCK001.PDF"), "alt");
  EXPECT_EQ(dir.read("DRUCK002.PDF"), "neu");
  EXPECT_EQ(names(), (std::vector<std::string>{"DRUCK001.PDF", "DRUCK002.PDF"}));
}

TEST_F(FileReplacementTest, TheKeptModeAndTheStartUpCleaningOfLeftovers) {
  dir.write("BRIEF.TXT", "alt");
  ::chmod((dir.path / "BRIEF.TXT").c_str(), 0640);
  FileSystem plain;
  {
    FileReplacement keeping(plain, dir.path, "BRIEF.TXT");
    // With true the new file takes over the mode of the one it replaces, so the 0640 set above
    // must be found again after the commit.
    ASSERT_EQ(keeping.begin(true), dos::OK);
    EXPECT_EQ(keeping.temporary().filename(), ".zpa-BRIEF.TXT.tmp");
    ASSERT_EQ(plain.write(keeping.file(), "neu"), dos::OK);
    ASSERT_EQ(keeping.commit(Overwrite::ALLOWED), dos::OK);
  }
  struct stat info {};
  ASSERT_EQ(::stat((dir.path / "BRIEF.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  // What a crashed writer of any kind leaves, the disk's start-up cleaning finds.
  FileReplacement left(plain, dir.path, "A.CSV");
  // Begun but never committed, and still alive when the clean-up runs, so its destructor cannot be
  // what removes the temporary.
  ASSERT_EQ(left.beginUnique("daten-A.CSV."), dos::OK);
  const std::string temporary = left.temporary().filename();
  Disk disk(dir.path);
  disk.cleanUp();
  EXPECT_FALSE(std::filesystem::exists(dir.path / temporary)) << temporary;
  EXPECT_EQ(names(), std::vector<std::string>{"BRIEF.TXT"});
}

}  // namespace
}  // namespace zpa
