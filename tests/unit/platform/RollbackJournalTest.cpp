#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestHost.h"
#include "platform/DiskFaults.h"
#include "platform/DosError.h"
#include "platform/HiddenName.h"
#include "platform/RollbackJournal.h"

namespace zpa {
namespace {

Journal sample(int format) {
  Journal j;
  j.format = format;
  j.file = format == 1 ? FileIdentity{1, 2, 3} : FileIdentity{};
  j.length = 12;
  j.recordLength = format == 1 ? 0 : 4;
  j.entries = {{0, "AAAA", format == 1 ? "" : "aaaa"},
               {8, std::string("C\0C\nC", 5), format == 1 ? "" : "ccccc"}};
  return j;
}

TEST(RollbackJournal, OnlyAWholeJournalDecodesInEitherFormat) {
  for (const int format : {1, 2}) {
    const std::string bytes = encodeJournal(sample(format));
    Journal back;
    ASSERT_TRUE(decodeJournal(bytes, back)) << format;
    EXPECT_EQ(back.format, format);
    EXPECT_EQ(back.file, sample(format).file);
    EXPECT_EQ(back.length, 12);
    EXPECT_EQ(back.recordLength, sample(format).recordLength);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[1].offset, 8);
    EXPECT_EQ(back.entries[1].before, std::string("C\0C\nC", 5));
    EXPECT_EQ(back.entries[1].after, sample(format).entries[1].after);

    // Cut short anywhere (a crash while it was written), emptied, or one byte changed: no journal.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      EXPECT_FALSE(decodeJournal(bytes.substr(0, size), back)) << format << " " << size;
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ 0x01);
      EXPECT_FALSE(decodeJournal(changed, back)) << format << " " << at;
    }
    EXPECT_FALSE(decodeJournal(bytes + "x", back));
  }
}

class JournalFileTest : public ::testing::Test {
 public:
  test::TempDir dir;
  DiskFaults faults;

  std::filesystem::path journalFile() const { return journalPath(dir.path, "K.ADR"); }
  PosixFile openFile() { return PosixFile::open(dir.path / "K.ADR", O_RDWR); }
  // K.ADR as "AAAABBBBCCCC" with the journal of a change that writes "xxxx" over
  // record 2 and adds record 4 as "DDDD".
  Journal prepare() {
    dir.write("K.ADR", "AAAABBBBCCCC");
    Journal j;
    j.length = 12;
    j.recordLength = 4;
    j.entries = {{4, "BBBB", "xxxx"}, {12, "", "DDDD"}};
    return j;
  }
  // The journal planted as the program writes its own: whole, private to its owner.
  void plant(const Journal& j) { plantBytes(encodeJournal(j)); }
  void plantBytes(const std::string& bytes) {
    std::filesystem::remove_all(journalFile());
    dir.write(journalFile().filename(), bytes);
    ASSERT_EQ(::chmod(journalFile().c_str(), 0600), 0);
  }
  Recovery recover(int recordLength = 4, int expected = dos::OK) {
    const PosixFile file = openFile();
    Recovery done;
    EXPECT_EQ(recoverJournal(faults, file, dir.path, "K.ADR", recordLength, Unusable::SET_ASIDE, done),
              expected);
    return done;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) found.push_back(e.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  }
};

TEST_F(JournalFileTest, TheProgramsJournalIsItsOwnersAloneWhateverTheUmask) {
  const Journal j = prepare();
  const mode_t was = ::umask(0);
  PosixFile journal;
  const int rc = writeJournal(faults, dir.path, "K.ADR", encodeJournal(j), journal);
  ::umask(was);
  ASSERT_EQ(rc, dos::OK);
  struct stat info {};
  ASSERT_EQ(::stat(journalFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// What a crash leaves in the file, whatever inode it has now (a copy, a
// restore, a move to another disk): the journal knows its file by its bytes.
TEST_F(JournalFileTest, AFileHoldingTheChangesBytesIsRolledBackAsCopyOrOriginal) {
  struct Case {
    const char* what;
    std::string left;  // K.ADR as the crash left it
    bool copy;         // and then copied to a new inode
  };
  const std::vector<Case> cases = {
      {"untouched", "AAAABBBBCCCC", false},
      {"record 2 written", "AAAAxxxxCCCC", false},
      {"record 2 torn", "AAAAxxBBCCCC", false},
      {"record 4 half added", "AAAAxxxxCCCCDD", false},
      {"all written", "AAAAxxxxCCCCDDDD", false},
      {"torn, then copied", "AAAAxBxBCCCC", true},
      {"all written, then copied", "AAAAxxxxCCCCDDDD", true},
  };
  for (const Case& c : cases) {
    plant(prepare());
    dir.write("K.ADR", c.left);
    if (c.copy) {
      std::filesystem::rename(dir.path / "K.ADR", dir.path / "alt");
      std::filesystem::copy_file(dir.path / "alt", dir.path / "K.ADR");
      std::filesystem::remove(dir.path / "alt");
    }
    const Recovery done = recover();
    EXPECT_EQ(done.state, JournalState::TORN) << c.what;
    EXPECT_EQ(dir.read("K.ADR"), "AAAABBBBCCCC") << c.what;
    EXPECT_EQ(names(), std::vector<std::string>{"K.ADR"}) << c.what;
  }
}

// A journal that is not to be trusted, or does not fit its file, is never
// applied: it is set aside under a name the user sees, the file stays as it is.
TEST_F(JournalFileTest, AJournalNotToBeTrustedOrOfAnotherFileIsSetAsideUnapplied) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::function<void(JournalFileTest&)> plantIt;
    bool needsRoot = false;
  };
  const std::vector<Case> cases = {
      {"another file's bytes",
       [](JournalFileTest& t) {
         t.plant(t.prepare());
         t.dir.write("K.ADR", "AAAAyyyyCCCC");
       }},
      {"others may write it",
       [](JournalFileTest& t) {
         t.plant(t.prepare());
         ASSERT_EQ(::chmod(t.journalFile().c_str(), 0620), 0);
       }},
      {"a second name",
       [](JournalFileTest& t) {
         t.plant(t.prepare());
         std::filesystem::create_hard_link(t.journalFile(), t.dir.path / "zweiter");
       }},
      {"another user's",
       [](JournalFileTest& t) {
         t.plant(t.prepare());
         ASSERT_EQ(::chown(t.journalFile().c_str(), 4242, 4242), 0);
       },
       true},
      {"a directory",
       [](JournalFileTest& t) {
         t.prepare();
         std::filesystem::create_directory(t.journalFile());
       }},
      {"a symbolic link",
       [](JournalFileTest& t) {
         t.prepare();
         t.dir.write("echt", encodeJournal(t.prepare()));
         std::filesystem::create_symlink("echt", t.journalFile());
       }},
      {"offsets past 2^50",
       [](JournalFileTest& t) {
         Journal j = t.prepare();
         j.entries.push_back({off_t{1} << 50, "", "EEEE"});
         t.plant(j);
       }},
      {"a longer file (growing it)",
       [](JournalFileTest& t) {
         Journal j = t.prepare();
         j.length = 1000000000000;
         t.plant(j);
       }},
      {"a record that is none",
       [](JournalFileTest& t) {
         Journal j = t.prepare();
         j.entries[0].offset = 2;
         t.plant(j);
       }},
      {"another record length",
       [](JournalFileTest& t) {
         Journal j = t.prepare();
         j.recordLength = 2;
         j.entries = {{4, "BB", "xx"}};
         t.plant(j);
       }},
      {"a shorter file than the change leaves",
       [](JournalFileTest& t) {
         t.plant(t.prepare());
         t.dir.write("K.ADR", "AAAAxxxxCCCCDDDDEEEE");
       }},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && !root) continue;
    for (const std::string& name : names()) std::filesystem::remove_all(dir.path / name);
    c.plantIt(*this);
    const std::string left = dir.read("K.ADR");
    struct stat planted {};
    ASSERT_EQ(::lstat(journalFile().c_str(), &planted), 0) << c.what;
    const Recovery done = recover();
    EXPECT_EQ(done.state, JournalState::UNUSABLE) << c.what;
    EXPECT_EQ(dir.read("K.ADR"), left) << c.what;
    EXPECT_EQ(done.setAsideAs, "K.ADR.journal-1") << c.what;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(journalFile()))) << c.what;
    struct stat aside {};
    ASSERT_EQ(::lstat((dir.path / "K.ADR.journal-1").c_str(), &aside), 0) << c.what;
    EXPECT_EQ(aside.st_ino, planted.st_ino) << c.what << ": the journal itself, moved";
  }
}

TEST_F(JournalFileTest, ATrustedJournalIsTheUsersOrTheFileOwners) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the files away";
  // Another user's file in a shared directory: that user's journal is applied.
  plant(prepare());
  dir.write("K.ADR", "AAAAxxxxCCCC");
  ASSERT_EQ(::chown((dir.path / "K.ADR").c_str(), 4242, 4242), 0);
  ASSERT_EQ(::chown(journalFile().c_str(), 4242, 4242), 0);
  EXPECT_EQ(recover().state, JournalState::TORN);
  EXPECT_EQ(dir.read("K.ADR"), "AAAABBBBCCCC");
}

TEST_F(JournalFileTest, ASetAsideJournalNeverTakesAnotherOnesName) {
  dir.write("K.ADR.journal-1", "alt");
  ASSERT_EQ(::mkdir((dir.path / "K.ADR.journal-2").c_str(), 0700), 0);
  plant(prepare());
  dir.write("K.ADR", "ganz anders!");
  EXPECT_EQ(recover().setAsideAs, "K.ADR.journal-3");
  EXPECT_EQ(dir.read("K.ADR.journal-1"), "alt");
  EXPECT_EQ(dir.read("K.ADR.journal-3"), encodeJournal(prepare()));
}

// The old format names its file by device and inode: still rolled back when
// they match; otherwise it may be a copy's torn change, and is set aside, said.
TEST_F(JournalFileTest, AnOldFormatJournalIsRolledBackForItsOwnFileOnly) {
  for (const bool own : {true, false}) {
    for (const std::string& name : names()) std::filesystem::remove_all(dir.path / name);
    prepare();
    Journal j;
    j.format = 1;
    j.file = identityOf(openFile());
    if (!own) j.file.inode += 1;
    j.length = 12;
    j.entries = {{4, "BBBB", ""}};
    plant(j);
    dir.write("K.ADR", "AAAAxxxxCCCCDDDD");
    const Recovery done = recover();
    EXPECT_EQ(done.state, own ? JournalState::TORN : JournalState::UNUSABLE) << own;
    EXPECT_EQ(dir.read("K.ADR"), own ? "AAAABBBBCCCC" : "AAAAxxxxCCCCDDDD") << own;
    const std::vector<std::string> expected =
        own ? std::vector<std::string>{"K.ADR"} : std::vector<std::string>{"K.ADR", "K.ADR.journal-1"};
    EXPECT_EQ(names(), expected) << own;
  }
}

TEST_F(JournalFileTest, AJournalCutShortIsRemovedAndOneInUseLeftAlone) {
  std::string bytes = encodeJournal(prepare());
  bytes.resize(bytes.size() - 1);
  plantBytes(bytes);
  dir.write("K.ADR", "AAAAxxxxCCCC");
  EXPECT_EQ(recover().state, JournalState::FINISHED);
  EXPECT_EQ(dir.read("K.ADR"), "AAAAxxxxCCCC");
  EXPECT_EQ(names(), std::vector<std::string>{"K.ADR"});

  plant(prepare());
  dir.write("K.ADR", "AAAAxxxxCCCC");
  const PosixFile changing = openFile();
  const FileLock held(changing, FileLock::Wait::NOT);
  ASSERT_TRUE(held.held());
  EXPECT_EQ(recover().state, JournalState::IN_PROGRESS);
  EXPECT_EQ(dir.read("K.ADR"), "AAAAxxxxCCCC");
  EXPECT_TRUE(std::filesystem::exists(journalFile()));
}

// Start-up cannot tell the user: an unusable journal waits for its file's opening.
TEST_F(JournalFileTest, AnUnusableJournalIsOnlyLeftWhenNoOneCanBeTold) {
  plant(prepare());
  dir.write("K.ADR", "AAAAyyyyCCCC");
  const PosixFile file = openFile();
  Recovery done;
  EXPECT_EQ(recoverJournal(faults, file, dir.path, "K.ADR", 0, Unusable::LEAVE, done), dos::OK);
  EXPECT_EQ(done.state, JournalState::UNUSABLE);
  EXPECT_EQ(names(), (std::vector<std::string>{".zpa-K.ADR.jnl", "K.ADR"}));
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
    EXPECT_FALSE(std::filesystem::exists(journalFile())) << n;
  }

  // One fault in the first attempt: the second puts the old bytes back all the same.
  dir.write("K.ADR", "AAAAxxxxCCCCDDDD");
  const PosixFile file = openFile();
  faults.resetSteps();
  faults.failStep(1);  // the truncation to the old length
  EXPECT_TRUE(rollBack(faults, file, j));
  EXPECT_EQ(dir.read("K.ADR"), "AAAABBBBCCCC");
}

// Setting a journal aside is a write of its own: failed or killed at any of
// its steps, the journal is never applied and is either where it was, to be
// set aside at the next opening, or set aside whole.
TEST_F(JournalFileTest, SettingAsideFailedOrKilledAtEveryStepNeverAppliesTheJournal) {
  const std::string journal = encodeJournal(prepare());
  const auto check = [&](const std::string& where) {
    EXPECT_EQ(dir.read("K.ADR"), "AAAAyyyyCCCC") << where;
    const bool there = std::filesystem::exists(journalFile());
    const bool aside = std::filesystem::exists(dir.path / "K.ADR.journal-1");
    EXPECT_NE(there, aside) << where;
    EXPECT_EQ(dir.read(there ? journalFile().filename().string() : "K.ADR.journal-1"), journal) << where;
  };
  const auto reset = [&] {
    for (const std::string& name : names()) std::filesystem::remove_all(dir.path / name);
    plant(prepare());
    dir.write("K.ADR", "AAAAyyyyCCCC");
  };
  for (long n = 0;; ++n) {
    ASSERT_LT(n, 10);
    const std::string where = "step " + std::to_string(n);
    reset();
    faults.resetSteps();
    faults.failStep(n);
    const Recovery failed = recover();
    faults.failStep(std::nullopt);
    EXPECT_EQ(failed.state, JournalState::UNUSABLE) << where;
    check(where);
    if (faults.steps() <= n) break;  // no step failed: done

    reset();
    faults.resetSteps();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      faults.killAtStep(n);
      static_cast<void>(recover());
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    check(where + ", killed");
    // The next opening sets aside what is still there.
    static_cast<void>(recover());
    EXPECT_FALSE(std::filesystem::exists(journalFile())) << where;
    EXPECT_EQ(dir.read("K.ADR.journal-1"), journal) << where;
  }
}

}  // namespace
}  // namespace zpa
