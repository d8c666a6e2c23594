#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestHost.h"
#include "platform/DiskFaults.h"
#include "platform/DosError.h"
#include "platform/HiddenName.h"
#include "platform/RollbackJournal.h"

namespace zpa {
namespace {

Journal sample() {
  Journal j;
  j.file = {1, 2, 3};
  j.length = 12;
  j.entries = {{0, "AAAA"}, {8, std::string("C\0C\nC", 5)}};
  return j;
}

TEST(RollbackJournal, OnlyAWholeJournalDecodes) {
  const std::string bytes = encodeJournal(sample());
  Journal back;
  ASSERT_TRUE(decodeJournal(bytes, back));
  EXPECT_EQ(back.file, sample().file);
  EXPECT_EQ(back.length, 12);
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[1].offset, 8);
  EXPECT_EQ(back.entries[1].bytes, std::string("C\0C\nC", 5));

  // Cut short anywhere (a crash while it was written), emptied, or one byte changed: no journal.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    EXPECT_FALSE(decodeJournal(bytes.substr(0, size), back)) << size;
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x01);
    EXPECT_FALSE(decodeJournal(changed, back)) << at;
  }
  EXPECT_FALSE(decodeJournal(bytes + "x", back));
}

class JournalFileTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  DiskFaults faults;

  PosixFile openFile() { return PosixFile::open(dir.path / "K.ADR", O_RDWR); }
  // K.ADR as "AAAABBBBCCCC" with the journal of a change that wrote over record 2 and added record 4.
  Journal prepare() {
    dir.write("K.ADR", "AAAABBBBCCCC");
    const PosixFile file = openFile();
    Journal j;
    j.file = identityOf(file);
    j.length = 12;
    j.entries = {{4, "BBBB"}};
    return j;
  }
};

TEST_F(JournalFileTest, RecoveryRollsAWholeJournalBackAndRemovesIt) {
  const Journal j = prepare();
  PosixFile journal;
  ASSERT_EQ(writeJournal(faults, dir.path, "K.ADR", encodeJournal(j), journal), dos::OK);
  journal.reset();
  dir.write("K.ADR", "AAAAxxxxCCCCDDDD");  // the change, half done, as a crash left it
  // dir.write keeps the file: the journal is still its own.
  const PosixFile file = openFile();
  ASSERT_EQ(identityOf(file), j.file);
  EXPECT_EQ(recoverJournal(faults, file, dir.path, "K.ADR"), dos::OK);
  EXPECT_EQ(dir.read("K.ADR"), "AAAABBBBCCCC");
  EXPECT_FALSE(std::filesystem::exists(journalPath(dir.path, "K.ADR")));
  EXPECT_EQ(journalPath(dir.path, "K.ADR").filename(), hiddenName("K.ADR", JOURNAL_SUFFIX));
}

TEST_F(JournalFileTest, AJournalOfAnotherFileOrCutShortIsOnlyRemoved) {
  struct Case {
    const char* what;
    bool otherFile;
    bool cut;
  };
  for (const Case& c : {Case{"another file's", true, false}, Case{"cut short", false, true}}) {
    Journal j = prepare();
    if (c.otherFile) j.file.inode += 1;
    std::string bytes = encodeJournal(j);
    if (c.cut) bytes.resize(bytes.size() - 1);
    dir.write(hiddenName("K.ADR", JOURNAL_SUFFIX), bytes);
    dir.write("K.ADR", "AAAAxxxxCCCC");
    const PosixFile file = openFile();
    EXPECT_EQ(recoverJournal(faults, file, dir.path, "K.ADR"), dos::OK) << c.what;
    EXPECT_EQ(dir.read("K.ADR"), "AAAAxxxxCCCC") << c.what;
    EXPECT_FALSE(std::filesystem::exists(journalPath(dir.path, "K.ADR"))) << c.what;
  }
}

TEST_F(JournalFileTest, AJournalWhoseChangeHoldsTheLockIsLeftAlone) {
  const Journal j = prepare();
  dir.write(hiddenName("K.ADR", JOURNAL_SUFFIX), encodeJournal(j));
  dir.write("K.ADR", "AAAAxxxxCCCC");
  const PosixFile changing = openFile();
  const FileLock held(changing, FileLock::Wait::NOT);
  ASSERT_TRUE(held.held());
  const PosixFile opening = openFile();
  EXPECT_EQ(recoverJournal(faults, opening, dir.path, "K.ADR"), dos::OK);
  EXPECT_EQ(dir.read("K.ADR"), "AAAAxxxxCCCC");
  EXPECT_TRUE(std::filesystem::exists(journalPath(dir.path, "K.ADR")));
}

TEST_F(JournalFileTest, AFailedJournalWriteLeavesNoJournalAndRollBackTriesTwice) {
  const Journal j = prepare();
  for (long n = 0; n < 5; ++n) {  // removal is not needed: made, written, synced, directory synced
    faults.resetSteps();
    faults.failStep(n);
    PosixFile journal;
    const int rc = writeJournal(faults, dir.path, "K.ADR", encodeJournal(j), journal);
    faults.failStep(std::nullopt);
    if (rc == dos::OK) {
      EXPECT_EQ(n, 4);
      EXPECT_TRUE(journal.isOpen());
      break;
    }
    EXPECT_EQ(rc, dos::DEVICE_IO_ERROR) << n;
    EXPECT_FALSE(journal.isOpen()) << n;
    EXPECT_FALSE(std::filesystem::exists(journalPath(dir.path, "K.ADR"))) << n;
  }

  // One fault in the first attempt: the second puts the old bytes back all the same.
  dir.write("K.ADR", "AAAAxxxxCCCCDDDD");
  const PosixFile file = openFile();
  faults.resetSteps();
  faults.failStep(1);  // the truncation to the old length
  EXPECT_TRUE(rollBack(faults, file, j));
  EXPECT_EQ(dir.read("K.ADR"), "AAAABBBBCCCC");
}

}  // namespace
}  // namespace zpa
