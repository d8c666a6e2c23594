#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "TestHost.h"
#include "platform/Disk.h"
#include "platform/DiskFaults.h"
#include "platform/DosError.h"
#include "platform/RollbackJournal.h"

namespace zpa {
namespace {

class DiskTest : public ::testing::Test {
 protected:
  DiskTest() { disk.useFileSystem(faults); }

  test::TempDir dir;
  DiskFaults faults;
  Disk disk{dir.path};

  int openFile(std::string_view name, OpenMode mode, int recordLength = 0) {
    int handle = 0;
    const int rc = disk.open(name, mode, handle, recordLength);
    EXPECT_EQ(rc, dos::OK) << name;
    return handle;
  }
  std::vector<std::string> lines(std::string_view name) {
    const int h = openFile(name, OpenMode::INPUT);
    std::vector<std::string> out;
    std::string line;
    while (!disk.endOfFile(h)) {
      EXPECT_EQ(disk.readLine(h, line), dos::OK);
      out.push_back(line);
    }
    EXPECT_EQ(disk.readLine(h, line), dos::INPUT_PAST_END);
    EXPECT_EQ(disk.close(h), dos::OK);
    return out;
  }
  std::vector<std::string> stored() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(DiskTest, NamesMatchWithoutCaseAndNewFilesKeepTheirSpelling) {
  dir.write("Brief.txt", "x");
  EXPECT_EQ(disk.exists("BRIEF.TXT"), dos::OK);
  EXPECT_EQ(disk.storedName("brief.TXT"), "Brief.txt");
  EXPECT_EQ(disk.exists("BRIEF.TX"), dos::FILE_NOT_FOUND);

  int h = openFile("BRIEF.TXT", OpenMode::OUTPUT);
  ASSERT_EQ(disk.write(h, "neu"), dos::OK);
  EXPECT_EQ(disk.close(h), dos::OK);
  h = openFile("NEU.ADR", OpenMode::RANDOM, 10);
  EXPECT_EQ(disk.close(h), dos::OK);
  EXPECT_EQ(stored(), (std::vector<std::string>{"Brief.txt", "NEU.ADR"}));
  EXPECT_EQ(dir.read("Brief.txt"), "neu");
}

TEST_F(DiskTest, RefusedNames) {
  std::filesystem::create_directory(dir.path / "SUB");
  dir.write(".hidden", "x");
  const std::string_view refused[] = {
      "", ".", "..", "../x", "SUB/A.TXT", "A\\B", std::string_view("A\0B", 3), ".hidden"};
  for (std::string_view name : refused) {
    int h = -1;
    EXPECT_EQ(disk.open(name, OpenMode::OUTPUT, h), dos::BAD_FILE_NAME) << name;
    EXPECT_EQ(disk.open(name, OpenMode::INPUT, h), dos::BAD_FILE_NAME) << name;
    EXPECT_EQ(disk.exists(name), dos::BAD_FILE_NAME) << name;
    EXPECT_EQ(disk.remove(name), dos::BAD_FILE_NAME) << name;
  }
  // A directory is not a file.
  EXPECT_EQ(disk.exists("SUB"), dos::FILE_NOT_FOUND);
  int h = 0;
  EXPECT_EQ(disk.open("MISSING.TXT", OpenMode::INPUT, h), dos::FILE_NOT_FOUND);
}

TEST_F(DiskTest, ReadingLinesBytesAndTheEndByte) {
  dir.write("A.TXT",
            "eins\r\nzwei\nletzte\x1A"
            "danach");
  EXPECT_EQ(lines("a.txt"), (std::vector<std::string>{"eins", "zwei", "letzte"}));

  dir.write("B.TXT", "ohne Ende");
  EXPECT_EQ(lines("B.TXT"), (std::vector<std::string>{"ohne Ende"}));
  dir.write("C.TXT", "\x1A");
  EXPECT_TRUE(lines("C.TXT").empty());

  const int h = openFile("A.TXT", OpenMode::INPUT);
  std::uint8_t byte = 0;
  ASSERT_EQ(disk.readByte(h, byte), dos::OK);
  EXPECT_EQ(byte, 'e');
  std::string raw;
  ASSERT_EQ(disk.readBytes(h, 100, raw), dos::OK);  // past 1Ah to the physical end
  EXPECT_EQ(raw,
            "ins\r\nzwei\nletzte\x1A"
            "danach");
  EXPECT_TRUE(disk.endOfFile(h));
  EXPECT_EQ(disk.readByte(h, byte), dos::INPUT_PAST_END);
  EXPECT_EQ(disk.length(h), 24);
  EXPECT_EQ(disk.write(h, "x"), dos::BAD_FILE_MODE);
  EXPECT_EQ(disk.close(h), dos::OK);
  EXPECT_EQ(disk.readLine(h, raw), dos::BAD_FILE_NUMBER);
}

TEST_F(DiskTest, AppendWritesOverTheEndByte) {
  dir.write("LOG.TXT", "a\r\n\x1A");
  const int h = openFile("LOG.TXT", OpenMode::APPEND);
  ASSERT_EQ(disk.write(h, "b\r\n\x1A"), dos::OK);
  EXPECT_EQ(disk.close(h), dos::OK);
  EXPECT_EQ(dir.read("LOG.TXT"), "a\r\nb\r\n\x1A");
}

TEST_F(DiskTest, RandomRecords) {
  const int h = openFile("ART.ART", OpenMode::RANDOM, 4);
  std::string rec;
  ASSERT_EQ(disk.getRecord(h, 1, rec), dos::OK);
  EXPECT_EQ(rec, std::string(4, '\0'));  // past the end: zero bytes
  ASSERT_EQ(disk.putRecord(h, 2, "bbbb"), dos::OK);
  EXPECT_EQ(disk.length(h), 8);  // the gap before record 2 counts
  ASSERT_EQ(disk.putRecord(h, 1, "a"), dos::OK);
  ASSERT_EQ(disk.putRecord(h, 3, "cccccc"), dos::OK);
  ASSERT_EQ(disk.getRecord(h, 1, rec), dos::OK);
  EXPECT_EQ(rec, "a   ");
  ASSERT_EQ(disk.getRecord(h, 3, rec), dos::OK);
  EXPECT_EQ(rec, "cccc");
  EXPECT_EQ(disk.getRecord(h, 0, rec), dos::BAD_RECORD_NUMBER);
  EXPECT_EQ(disk.putRecord(h, -1, "x"), dos::BAD_RECORD_NUMBER);
  EXPECT_EQ(disk.write(h, "x"), dos::BAD_FILE_MODE);
  EXPECT_EQ(disk.close(h), dos::OK);
  EXPECT_EQ(dir.read("ART.ART"), "a   bbbbcccc");

  // A short last record reads with zero bytes after its end.
  dir.write("KURZ.ADR", "xyzxy");
  const int k = openFile("KURZ.ADR", OpenMode::RANDOM, 3);
  ASSERT_EQ(disk.getRecord(k, 2, rec), dos::OK);
  EXPECT_EQ(rec, std::string("xy\0", 3));
}

TEST_F(DiskTest, OpenFilesCannotBeRemovedOrTruncated) {
  dir.write("KUNDEN.ADR", "data");
  const int h = openFile("kunden.adr", OpenMode::RANDOM, 4);
  EXPECT_TRUE(disk.isOpen("KUNDEN.ADR"));
  int other = 0;
  EXPECT_EQ(disk.remove("KUNDEN.ADR"), dos::FILE_ALREADY_OPEN);
  EXPECT_EQ(disk.open("Kunden.Adr", OpenMode::OUTPUT, other), dos::FILE_ALREADY_OPEN);
  EXPECT_EQ(disk.open("KUNDEN.ADR", OpenMode::REPLACE, other), dos::FILE_ALREADY_OPEN);
  EXPECT_EQ(dir.read("KUNDEN.ADR"), "data");
  EXPECT_EQ(disk.close(h), dos::OK);

  // A text file being read must not lose its end byte to an append either.
  dir.write("BRIEF.TXT", "a\r\n\x1A");
  const int reading = openFile("BRIEF.TXT", OpenMode::INPUT);
  EXPECT_EQ(disk.open("BRIEF.TXT", OpenMode::APPEND, other), dos::FILE_ALREADY_OPEN);
  EXPECT_EQ(disk.open("brief.txt", OpenMode::OUTPUT, other), dos::FILE_ALREADY_OPEN);
  EXPECT_EQ(disk.remove("BRIEF.TXT"), dos::FILE_ALREADY_OPEN);
  EXPECT_EQ(dir.read("BRIEF.TXT"), "a\r\n\x1A");
  EXPECT_EQ(disk.close(reading), dos::OK);

  openFile("KUNDEN.ADR", OpenMode::RANDOM, 4);
  disk.closeAll();
  EXPECT_FALSE(disk.isOpen("KUNDEN.ADR"));
  EXPECT_EQ(disk.remove("KUNDEN.ADR"), dos::OK);
  EXPECT_EQ(disk.remove("KUNDEN.ADR"), dos::FILE_NOT_FOUND);
}

TEST_F(DiskTest, ReplaceCommitsOnCloseUnderTheStoredName) {
  dir.write("config.zpa", "alt");
  ::chmod((dir.path / "config.zpa").c_str(), 0640);
  const int h = openFile("CONFIG.ZPA", OpenMode::REPLACE);
  ASSERT_EQ(disk.write(h, "neu"), dos::OK);
  EXPECT_EQ(dir.read("config.zpa"), "alt");  // untouched until close
  std::vector<std::string> names;
  EXPECT_EQ(disk.list("*", names), dos::OK);
  EXPECT_EQ(names, std::vector<std::string>{"config.zpa"});  // the temporary is never listed
  ASSERT_EQ(disk.close(h), dos::OK);
  EXPECT_EQ(stored(), std::vector<std::string>{"config.zpa"});
  EXPECT_EQ(dir.read("config.zpa"), "neu");
  struct stat info {};
  ASSERT_EQ(::stat((dir.path / "config.zpa").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  const int n = openFile("NEU.TAB", OpenMode::REPLACE);
  ASSERT_EQ(disk.write(n, "x"), dos::OK);
  ASSERT_EQ(disk.close(n), dos::OK);
  EXPECT_EQ(dir.read("NEU.TAB"), "x");
}

TEST_F(DiskTest, ReplaceAbandonedOrFailedKeepsTheOldFile) {
  dir.write("TEXT.TXT", "alt");
  int h = openFile("TEXT.TXT", OpenMode::REPLACE);
  ASSERT_EQ(disk.write(h, "halb"), dos::OK);
  disk.abandon(h);
  EXPECT_EQ(stored(), std::vector<std::string>{"TEXT.TXT"});
  EXPECT_EQ(dir.read("TEXT.TXT"), "alt");

  // The disk fills up during the write; closing afterwards must not commit half a file.
  faults.setFullAfter(2);
  h = openFile("TEXT.TXT", OpenMode::REPLACE);
  EXPECT_EQ(disk.write(h, "neuer Text"), dos::DISK_FULL);
  EXPECT_EQ(disk.close(h), dos::DISK_FULL);
  EXPECT_EQ(stored(), std::vector<std::string>{"TEXT.TXT"});
  EXPECT_EQ(dir.read("TEXT.TXT"), "alt");

  // Write protection switched on before the commit.
  faults.setFullAfter(std::nullopt);
  h = openFile("TEXT.TXT", OpenMode::REPLACE);
  ASSERT_EQ(disk.write(h, "neu"), dos::OK);
  faults.setWriteProtected(true);
  EXPECT_EQ(disk.close(h), dos::WRITE_PROTECTED);
  EXPECT_EQ(dir.read("TEXT.TXT"), "alt");
  EXPECT_EQ(stored(), std::vector<std::string>{"TEXT.TXT"});

  // closeAll drops an unfinished replacement.
  faults.setWriteProtected(false);
  h = openFile("TEXT.TXT", OpenMode::REPLACE);
  ASSERT_EQ(disk.write(h, "neu"), dos::OK);
  disk.closeAll();
  EXPECT_EQ(dir.read("TEXT.TXT"), "alt");
  EXPECT_EQ(stored(), std::vector<std::string>{"TEXT.TXT"});
}

TEST_F(DiskTest, ReplaceRefusesAPlaceThatIsNoWritableFile) {
  std::filesystem::create_directory(dir.path / "ORDNER.TXT");
  int h = 0;
  EXPECT_EQ(disk.open("ORDNER.TXT", OpenMode::REPLACE, h), dos::NOT_A_FILE);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "ORDNER.TXT"));
  EXPECT_EQ(stored(), std::vector<std::string>{"ORDNER.TXT"}) << "no replacement left behind";
  if (::geteuid() != 0) {  // root may write any file
    dir.write("FEST.TXT", "alt");
    ::chmod((dir.path / "FEST.TXT").c_str(), 0444);
    EXPECT_EQ(disk.open("FEST.TXT", OpenMode::REPLACE, h), dos::PATH_ACCESS_ERROR);
    EXPECT_EQ(dir.read("FEST.TXT"), "alt");
  }
}

TEST_F(DiskTest, WriteProtectedDiskReadsButNeverWrites) {
  dir.write("KUNDEN.ADR", "abcd");
  dir.write("A.TXT", "zeile\r\n");
  faults.setWriteProtected(true);
  int h = 0;
  for (OpenMode mode : {OpenMode::OUTPUT, OpenMode::APPEND, OpenMode::REPLACE}) {
    EXPECT_EQ(disk.open("A.TXT", mode, h), dos::WRITE_PROTECTED);
    EXPECT_EQ(disk.open("TEST", mode, h), dos::WRITE_PROTECTED);
  }
  EXPECT_EQ(disk.open("NEU.ADR", OpenMode::RANDOM, h, 4), dos::WRITE_PROTECTED);
  EXPECT_EQ(disk.remove("A.TXT"), dos::WRITE_PROTECTED);
  EXPECT_EQ(lines("A.TXT"), std::vector<std::string>{"zeile"});

  h = openFile("KUNDEN.ADR", OpenMode::RANDOM, 4);
  std::string rec;
  EXPECT_EQ(disk.getRecord(h, 1, rec), dos::OK);
  EXPECT_EQ(rec, "abcd");
  EXPECT_EQ(disk.putRecord(h, 1, "xxxx"), dos::WRITE_PROTECTED);
  EXPECT_EQ(disk.close(h), dos::OK);

  // Protection switched on while a file is open for writing.
  faults.setWriteProtected(false);
  h = openFile("B.TXT", OpenMode::OUTPUT);
  faults.setWriteProtected(true);
  EXPECT_EQ(disk.write(h, "x"), dos::WRITE_PROTECTED);
  EXPECT_EQ(disk.close(h), dos::OK);
  EXPECT_EQ(dir.read("KUNDEN.ADR"), "abcd");
  EXPECT_EQ(dir.read("A.TXT"), "zeile\r\n");
  EXPECT_EQ(dir.read("B.TXT"), "");
}

TEST_F(DiskTest, DiskFullBudget) {
  faults.setFullAfter(5);
  int h = openFile("A.TXT", OpenMode::OUTPUT);
  EXPECT_EQ(disk.write(h, "abc"), dos::OK);
  EXPECT_EQ(disk.write(h, "defg"), dos::DISK_FULL);  // keeps what fits
  EXPECT_EQ(disk.write(h, "h"), dos::DISK_FULL);     // full stays full
  EXPECT_EQ(disk.close(h), dos::OK);
  EXPECT_EQ(dir.read("A.TXT"), "abcde");

  // A record change needs room for its journal while it runs, besides what it adds.
  faults.setFullAfter(6);
  h = openFile("R.ADR", OpenMode::RANDOM, 4);
  EXPECT_EQ(disk.putRecord(h, 1, "1111"), dos::DISK_FULL);  // a record is never halved
  EXPECT_EQ(dir.read("R.ADR"), "");
  faults.setFullAfter(std::nullopt);
  EXPECT_EQ(disk.putRecord(h, 1, "1111"), dos::OK);
  EXPECT_EQ(disk.putRecord(h, 2, "2222"), dos::OK);
  EXPECT_EQ(disk.close(h), dos::OK);
  EXPECT_EQ(dir.read("R.ADR"), "11112222");
}

TEST_F(DiskTest, ListingWithPatterns) {
  for (const char* name :
       {"brief.txt", "ANGEBOT.TXT", "Zins.TAB", "README", "a.b.txt", "X1.TXT", "X12.TXT"}) {
    dir.write(name, "");
  }
  std::filesystem::create_directory(dir.path / "ORDNER.TXT");
  dir.write(".versteckt.txt", "");
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*.TXT", {"a.b.txt", "ANGEBOT.TXT", "brief.txt", "X1.TXT", "X12.TXT"}},
      {"*.tab", {"Zins.TAB"}},
      {"*", {"a.b.txt", "ANGEBOT.TXT", "brief.txt", "README", "X1.TXT", "X12.TXT", "Zins.TAB"}},
      {"*.*", {"a.b.txt", "ANGEBOT.TXT", "brief.txt", "README", "X1.TXT", "X12.TXT", "Zins.TAB"}},
      {"X?.TXT", {"X1.TXT"}},
      {"X??.TXT", {"X1.TXT", "X12.TXT"}},  // "?" also matches nothing at the end
      {"B*", {}},                          // no extension in the pattern: names without one
      {"READ*", {"README"}},
      {"BRIEF.TXT", {"brief.txt"}},
      {"?????.T*", {"a.b.txt", "brief.txt", "X1.TXT", "X12.TXT", "Zins.TAB"}},  // up to five characters
      {"Z???.TA", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names{"stale"};
    const int rc = disk.list(c.pattern, names);
    EXPECT_EQ(rc, c.names.empty() ? dos::FILE_NOT_FOUND : dos::OK) << c.pattern;
    EXPECT_EQ(names, c.names) << c.pattern;
  }
  std::vector<std::string> names;
  EXPECT_EQ(disk.list("../*", names), dos::BAD_FILE_NAME);
}

TEST_F(DiskTest, HandlesAndUnknownHandles) {
  const int a = openFile("A", OpenMode::OUTPUT);
  const int b = openFile("B", OpenMode::OUTPUT);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(disk.close(a), dos::OK);
  EXPECT_EQ(openFile("C", OpenMode::OUTPUT), 1);  // the lowest free number again
  EXPECT_EQ(disk.close(99), dos::OK);
  EXPECT_EQ(disk.write(99, "x"), dos::BAD_FILE_NUMBER);
  EXPECT_TRUE(disk.endOfFile(99));
  std::string rec;
  EXPECT_EQ(disk.getRecord(b, 1, rec), dos::BAD_FILE_MODE);
}

TEST_F(DiskTest, ADirectoryThatCannotBeReadIsNoMissingFile) {
  dir.write("kunden.adr", "alt");
  faults.failDirectoryReads(dos::DEVICE_IO_ERROR);
  int h = 0;
  std::vector<std::string> names;
  EXPECT_EQ(disk.exists("KUNDEN.ADR"), dos::DEVICE_IO_ERROR);
  EXPECT_EQ(disk.open("KUNDEN.ADR", OpenMode::REPLACE, h), dos::DEVICE_IO_ERROR);
  EXPECT_EQ(disk.open("KUNDEN.ADR", OpenMode::OUTPUT, h), dos::DEVICE_IO_ERROR);
  EXPECT_EQ(disk.remove("KUNDEN.ADR"), dos::DEVICE_IO_ERROR);
  EXPECT_EQ(disk.list("*.ADR", names), dos::DEVICE_IO_ERROR);
  faults.failDirectoryReads(std::nullopt);
  EXPECT_EQ(dir.read("kunden.adr"), "alt");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "KUNDEN.ADR"));
  EXPECT_EQ(disk.exists("KUNDEN.ADR"), dos::OK);
}

TEST_F(DiskTest, AHeldListingKeepsUpWithWhatTheDiskItselfChanges) {
  std::ofstream(dir.path / "brief.txt") << "alt";
  std::ofstream(dir.path / "alt.txt") << "weg";
  std::ofstream(dir.path / ".zpa-alt.txt.tmp") << "rest";
  std::filesystem::create_directory(dir.path / "ORDNER.TXT");
  disk.holdListing();
  disk.cleanUp();
  EXPECT_FALSE(std::filesystem::exists(dir.path / ".zpa-alt.txt.tmp"));
  EXPECT_EQ(disk.storedName("BRIEF.TXT"), "brief.txt");
  EXPECT_EQ(disk.storedName("ordner.txt"), std::nullopt);
  EXPECT_EQ(disk.testWritable(), dos::OK);
  EXPECT_EQ(disk.storedName("test"), "TEST");
  const int made = openFile("NEU.TXT", OpenMode::OUTPUT);
  EXPECT_EQ(disk.close(made), dos::OK);
  const int replaced = openFile("ERSATZ.TXT", OpenMode::REPLACE);
  EXPECT_EQ(disk.write(replaced, "neu"), dos::OK);
  EXPECT_EQ(disk.close(replaced), dos::OK);
  EXPECT_EQ(disk.remove("ALT.TXT"), dos::OK);
  std::vector<std::string> names;
  EXPECT_EQ(disk.list("*.TXT", names), dos::OK);
  EXPECT_EQ(names, (std::vector<std::string>{"brief.txt", "ERSATZ.TXT", "NEU.TXT"}));
  EXPECT_EQ(disk.storedName("alt.txt"), std::nullopt);
  // Once released, what others put there is seen at once.
  disk.releaseListing();
  std::ofstream(dir.path / "fremd.txt") << "x";
  EXPECT_EQ(disk.storedName("FREMD.TXT"), "fremd.txt");
}

TEST_F(DiskTest, TheWriteTestLeavesWhatStandsUnderItsNamesAlone) {
  // A directory TEST, and directories planted under the probe's old fixed name.
  std::filesystem::create_directory(dir.path / "TEST");
  std::filesystem::create_directory(dir.path / ".zpa-TEST.tmp");
  EXPECT_EQ(disk.testWritable(), dos::OK);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "TEST"));
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".zpa-TEST.tmp", "TEST"}));
}

TEST(DiskErrors, MissingDirectoryAndUnreadableFiles) {
  Disk gone(std::filesystem::temp_directory_path() / "zpa-no-such-dir-9f3a");
  int h = 0;
  EXPECT_EQ(gone.open("A.TXT", OpenMode::OUTPUT, h), dos::FILE_NOT_FOUND);
  std::vector<std::string> names;
  EXPECT_EQ(gone.list("*.*", names), dos::FILE_NOT_FOUND);
  EXPECT_EQ(gone.exists("A.TXT"), dos::FILE_NOT_FOUND);
}

}  // namespace
}  // namespace zpa

namespace zpa {
namespace {

// The fault hook: failing step 0, 1, 2, ... of a replacement until it goes
// through reports every failure and leaves what was there, the sync of the
// directory after the rename included: an old file goes back, a new one goes.
TEST_F(DiskTest, EveryFailedStepOfAReplacementLeavesWhatWasThere) {
  for (const bool old : {true, false}) {
    const std::string name = old ? "BRIEF.TXT" : "NEU.TXT";
    if (old) dir.write(name, "alt");
    const std::vector<std::string> before = stored();
    long failures = 0;
    for (long n = 0;; ++n) {
      faults.resetSteps();
      faults.failStep(n, dos::DEVICE_IO_ERROR);
      int handle = 0;
      int rc = disk.open(name, OpenMode::REPLACE, handle);
      if (rc == dos::OK) rc = disk.write(handle, "neu");
      if (rc == dos::OK) {
        rc = disk.close(handle);
      } else {
        disk.abandon(handle);
      }
      faults.failStep(std::nullopt);
      if (rc == dos::OK) {
        EXPECT_EQ(dir.read(name), "neu");
        EXPECT_EQ(faults.steps(), n) << "the loop ends at the first step that was not failed";
        break;
      }
      ++failures;
      EXPECT_EQ(rc, dos::DEVICE_IO_ERROR) << name << " " << n;
      if (old) {
        EXPECT_EQ(dir.read(name), "alt") << n;
      }
      EXPECT_EQ(stored(), before) << name << " " << n;
      ASSERT_LT(n, 50);
    }
    EXPECT_GE(failures, 4) << name;  // create, write, sync, close, rename at least
  }
}

TEST_F(DiskTest, AReplacementThatCannotKeepTheOldFileAsideChangesNothing) {
  // The name the old file is kept under while the new one takes its place is
  // taken by a directory that cannot be cleared: the save fails before it
  // changes anything, rather than go on without the way back.
  dir.write("BRIEF.TXT", "alt");
  const auto kept = dir.path / (".zpa-BRIEF.TXT.old-" + std::to_string(::getpid()) + ".tmp");
  std::filesystem::create_directories(kept / "voll");
  int handle = 0;
  ASSERT_EQ(disk.open("BRIEF.TXT", OpenMode::REPLACE, handle), dos::OK);
  ASSERT_EQ(disk.write(handle, "neu"), dos::OK);
  EXPECT_NE(disk.close(handle), dos::OK);
  EXPECT_EQ(dir.read("BRIEF.TXT"), "alt");
  std::filesystem::remove_all(kept);
  EXPECT_EQ(stored(), std::vector<std::string>{"BRIEF.TXT"});
}

TEST_F(DiskTest, TheKillHookEndsTheProcessBeforeItsStep) {
  dir.write("BRIEF.TXT", "alt");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    faults.resetSteps();
    faults.killAtStep(1);  // after the temporary is made, before anything is written into it
    int handle = 0;
    if (disk.open("BRIEF.TXT", OpenMode::REPLACE, handle) == dos::OK)
      static_cast<void>(disk.write(handle, "neu"));  // killed first
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(dir.read("BRIEF.TXT"), "alt");
}

}  // namespace
}  // namespace zpa

namespace zpa {
namespace {

// The data directory inside a scratch directory, so that a link can point out of it.
class DiskSafetyTest : public ::testing::Test {
 protected:
  test::TempDir scratch;
  std::filesystem::path data = scratch.path / "daten";
  std::filesystem::path outside = scratch.path / "fremd.txt";
  DiskFaults faults;
  std::unique_ptr<Disk> disk;

  void SetUp() override {
    std::filesystem::create_directory(data);
    std::ofstream(outside) << "fremd";
    disk = std::make_unique<Disk>(data);
    disk->useFileSystem(faults);
  }
  std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string& name, std::string_view bytes) {
    std::ofstream(data / name, std::ios::binary) << bytes;
  }
  // A journal as the program leaves one: private to its owner, whatever the umask.
  void writeJournal(const std::string& name, std::string_view bytes) {
    write(name, bytes);
    std::filesystem::permissions(data / name,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  // Opens name, writes "neu" in the way the mode writes, closes.
  int writeThrough(std::string_view name, OpenMode mode) {
    int handle = 0;
    int rc = disk->open(name, mode, handle, 4);
    if (rc != dos::OK) return rc;
    rc = mode == OpenMode::RANDOM ? disk->putRecord(handle, 1, "neu") : disk->write(handle, "neu");
    if (rc != dos::OK) {
      mode == OpenMode::REPLACE ? disk->abandon(handle) : static_cast<void>(disk->close(handle));
      return rc;
    }
    return disk->close(handle);
  }
  // Runs change in a child process that the disk's kill hook ends at step,
  // as a crash would; the files stay as the crash left them.
  template <class Change>
  void crashAt(long step, Change change) {
    faults.resetSteps();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      faults.killAtStep(step);
      change();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    disk->closeAll();
  }
};

TEST_F(DiskSafetyTest, NoWriteGoesThroughALink) {
  const std::filesystem::path dangling = scratch.path / "neu-aussen.txt";
  for (const OpenMode mode :
       {OpenMode::OUTPUT, OpenMode::APPEND, OpenMode::REPLACE, OpenMode::RANDOM, OpenMode::NEW}) {
    const int m = static_cast<int>(mode);
    std::filesystem::create_symlink(outside, data / "LINK.TXT");
    std::filesystem::create_symlink(dangling, data / "LEER.TXT");
    EXPECT_NE(writeThrough("LINK.TXT", mode), dos::OK) << m;
    EXPECT_NE(writeThrough("LEER.TXT", mode), dos::OK) << m;
    EXPECT_EQ(read(outside), "fremd") << m;
    EXPECT_FALSE(std::filesystem::exists(dangling)) << m;
    EXPECT_TRUE(std::filesystem::is_symlink(data / "LINK.TXT")) << m;
    std::filesystem::remove(data / "LINK.TXT");
    std::filesystem::remove(data / "LEER.TXT");
  }
}

TEST_F(DiskSafetyTest, APlantedTemporaryIsNotWrittenThroughNorMovedIntoPlace) {
  write("BRIEF.TXT", "alt");
  std::filesystem::create_symlink(outside, data / ".zpa-BRIEF.TXT.tmp");
  EXPECT_EQ(writeThrough("BRIEF.TXT", OpenMode::REPLACE), dos::OK);
  EXPECT_EQ(read(outside), "fremd");
  EXPECT_FALSE(std::filesystem::is_symlink(data / "BRIEF.TXT"));
  EXPECT_EQ(read(data / "BRIEF.TXT"), "neu");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(data / ".zpa-BRIEF.TXT.tmp")));
}

TEST_F(DiskSafetyTest, LinksAreReadOnlyWhereTheyStayInside) {
  write("ECHT.TXT", "innen\r\n");
  std::filesystem::create_symlink("ECHT.TXT", data / "ALIAS.TXT");
  std::filesystem::create_symlink(outside, data / "RAUS.TXT");
  std::filesystem::create_symlink("/dev/zero", data / "NULL.TXT");
  int handle = 0;
  ASSERT_EQ(disk->open("ALIAS.TXT", OpenMode::INPUT, handle), dos::OK);
  std::string line;
  EXPECT_EQ(disk->readLine(handle, line), dos::OK);
  EXPECT_EQ(line, "innen");
  EXPECT_EQ(disk->close(handle), dos::OK);
  EXPECT_EQ(disk->open("RAUS.TXT", OpenMode::INPUT, handle), dos::NOT_A_FILE);
  EXPECT_EQ(disk->open("NULL.TXT", OpenMode::INPUT, handle), dos::NOT_A_FILE);
  std::vector<std::string> listed;
  EXPECT_EQ(disk->list("*.TXT", listed), dos::OK);
  EXPECT_EQ(listed, (std::vector<std::string>{"ALIAS.TXT", "ECHT.TXT"}));  // only what opens
  // A record file behind a link inside shows its records and takes no change.
  write("ECHT.ADR", "abcd");
  std::filesystem::create_symlink("ECHT.ADR", data / "ALIAS.ADR");
  ASSERT_EQ(disk->open("ALIAS.ADR", OpenMode::RANDOM, handle, 4), dos::OK);
  std::string record;
  EXPECT_EQ(disk->getRecord(handle, 1, record), dos::OK);
  EXPECT_EQ(record, "abcd");
  EXPECT_EQ(disk->putRecord(handle, 1, "xxxx"), dos::NOT_A_FILE);
  EXPECT_EQ(disk->close(handle), dos::OK);
  EXPECT_EQ(read(data / "ECHT.ADR"), "abcd");
}

TEST_F(DiskSafetyTest, WhatIsNoFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((data / "ROHR.TXT").c_str(), 0600), 0);
  std::filesystem::create_directory(data / "ORDNER.ADR");
  for (const OpenMode mode :
       {OpenMode::INPUT, OpenMode::OUTPUT, OpenMode::APPEND, OpenMode::REPLACE, OpenMode::RANDOM}) {
    auto opened = std::async(std::launch::async, [&] {
      int handle = 0;
      const int rc = disk->open("ROHR.TXT", mode, handle, 4);
      EXPECT_EQ(disk->close(handle), dos::OK);
      return rc;
    });
    if (opened.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
      // Let the blocked open go (and whatever reads after it see the end), so that the test can end and
      // report.
      const int fd = ::open((data / "ROHR.TXT").c_str(), O_RDWR | O_NONBLOCK);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ::close(fd);
      opened.wait();
      FAIL() << "opening a FIFO blocked, mode " << static_cast<int>(mode);
    }
    EXPECT_EQ(opened.get(), dos::NOT_A_FILE) << static_cast<int>(mode);
    int handle = 0;
    EXPECT_NE(disk->open("ORDNER.ADR", mode, handle, 4), dos::OK) << static_cast<int>(mode);
    EXPECT_TRUE(std::filesystem::is_directory(data / "ORDNER.ADR"));
  }
}

long maxResidentKilobytes() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(DiskSafetyTest, AHugeFileIsReadOnlyAsFarAsTheReaderAsks) {
  // 256 MiB of zero bytes without a line end, stored sparse.
  { std::ofstream(data / "RIESIG.TXT") << "erste Zeile\r\n"; }
  std::filesystem::resize_file(data / "RIESIG.TXT", 256L << 20);
  const long before = maxResidentKilobytes();
  int handle = 0;
  ASSERT_EQ(disk->open("RIESIG.TXT", OpenMode::INPUT, handle), dos::OK);
  std::string line;
  ASSERT_EQ(disk->readLine(handle, line), dos::OK);
  EXPECT_EQ(line, "erste Zeile");
  ASSERT_EQ(disk->readLine(handle, line), dos::OK);  // cut at its longest
  EXPECT_EQ(line.size(), 32767u);
  EXPECT_TRUE(disk->endOfFile(handle));  // a line without end ends the file
  EXPECT_EQ(disk->close(handle), dos::OK);
  EXPECT_LT(maxResidentKilobytes() - before, 64L * 1024) << "kilobytes taken";
}

TEST_F(DiskSafetyTest, RecordWritesCreationAndRemovalReachTheDisk) {
  std::vector<DiskStep> trace;
  faults.traceSteps(&trace);
  int handle = 0;
  ASSERT_EQ(disk->open("NEU.ADR", OpenMode::RANDOM, handle, 4), dos::OK);
  EXPECT_EQ(trace, (std::vector<DiskStep>{DiskStep::CREATE, DiskStep::SYNC_DIRECTORY}));
  trace.clear();
  ASSERT_EQ(disk->putRecord(handle, 1, "abcd"), dos::OK);
  const auto write = std::find(trace.begin(), trace.end(), DiskStep::WRITE);
  const auto lastWrite = std::find(trace.rbegin(), trace.rend(), DiskStep::WRITE);
  ASSERT_NE(write, trace.end());
  // The journal is written and synced, then the record, then the file is synced.
  EXPECT_NE(std::find(write, trace.end(), DiskStep::SYNC), trace.end());
  EXPECT_NE(std::find(trace.rbegin(), lastWrite, DiskStep::SYNC), lastWrite);
  EXPECT_EQ(disk->close(handle), dos::OK);
  trace.clear();
  ASSERT_EQ(disk->remove("NEU.ADR"), dos::OK);
  // Parked under the hidden name and that on the disk, before the file goes.
  EXPECT_EQ(trace, (std::vector<DiskStep>{DiskStep::RENAME, DiskStep::SYNC_DIRECTORY, DiskStep::REMOVE,
                                          DiskStep::SYNC_DIRECTORY}));
  trace.clear();
  ASSERT_EQ(writeThrough("NOTFALL.TXT", OpenMode::NEW), dos::OK);
  EXPECT_EQ(trace, (std::vector<DiskStep>{DiskStep::CREATE, DiskStep::WRITE, DiskStep::SYNC, DiskStep::CLOSE,
                                          DiskStep::SYNC_DIRECTORY}));
  EXPECT_EQ(writeThrough("NOTFALL.TXT", OpenMode::NEW), dos::FILE_EXISTS);
  faults.traceSteps(nullptr);
}

TEST_F(DiskSafetyTest, WhatACrashLeftIsCleanedUpAtTheStart) {
  write(".zpa-BRIEF.TXT.tmp", "halb");
  write("BRIEF.TXT", "ganz");
  write("K.ADR", "1111");
  // A change of K.ADR cut short by a crash: its journal holds the old record.
  {
    int handle = 0;
    ASSERT_EQ(disk->open("K.ADR", OpenMode::RANDOM, handle, 4), dos::OK);
    // journal made, written, synced, directory synced, record written: the file sync
    crashAt(5, [&] { static_cast<void>(disk->putRecord(handle, 1, "2222")); });  // killed first
  }
  ASSERT_EQ(read(data / "K.ADR"), "2222");
  ASSERT_TRUE(std::filesystem::exists(data / ".zpa-K.ADR.jnl"));
  Disk next(data);
  next.cleanUp();
  EXPECT_EQ(read(data / "K.ADR"), "1111");
  EXPECT_EQ(read(data / "BRIEF.TXT"), "ganz");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(data)) left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"BRIEF.TXT", "K.ADR"}));
}

}  // namespace
}  // namespace zpa

namespace zpa {
namespace {

// A journal a crash cut short, or one damaged otherwise, never reached the
// file: opening the file removes it and changes nothing. Only a whole one is
// put back.
TEST_F(DiskSafetyTest, OnlyAWholeJournalIsEverPutBack) {
  write("K.ADR", "11112222");
  std::string journal;
  {
    // A journal as a kill in the middle of a change leaves it.
    int handle = 0;
    ASSERT_EQ(disk->open("K.ADR", OpenMode::RANDOM, handle, 4), dos::OK);
    crashAt(5, [&] {
      const std::array<RecordWrite, 2> writes{{{1, "aaaa"}, {3, "cccc"}}};
      static_cast<void>(disk->putRecords(handle, writes));  // killed first
    });
    journal = read(data / ".zpa-K.ADR.jnl");
  }
  ASSERT_FALSE(journal.empty());
  const std::string changed = read(data / "K.ADR");
  ASSERT_EQ(changed, "aaaa2222");  // record 1 written, record 3 not yet
  std::vector<std::string> damaged;
  for (std::size_t cut = 0; cut < journal.size(); ++cut) damaged.push_back(journal.substr(0, cut));
  for (std::size_t at = 0; at < journal.size(); ++at) {
    std::string flipped = journal;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
    damaged.push_back(flipped);
  }
  for (const std::string& bad : damaged) {
    write("K.ADR", changed);
    writeJournal(".zpa-K.ADR.jnl", bad);
    int handle = 0;
    ASSERT_EQ(disk->open("K.ADR", OpenMode::RANDOM, handle, 4), dos::OK);
    EXPECT_EQ(disk->close(handle), dos::OK);
    EXPECT_EQ(read(data / "K.ADR"), changed) << bad.size();
    EXPECT_FALSE(std::filesystem::exists(data / ".zpa-K.ADR.jnl")) << bad.size();
  }
  // While a change holds the file (another program in the middle of one), its
  // journal is left to it; once the file is free, the journal is put back.
  write("K.ADR", changed);
  writeJournal(".zpa-K.ADR.jnl", journal);
  const int holder = ::open((data / "K.ADR").c_str(), O_RDWR);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  int handle = 0;
  ASSERT_EQ(disk->open("K.ADR", OpenMode::RANDOM, handle, 4), dos::OK);
  EXPECT_EQ(disk->close(handle), dos::OK);
  EXPECT_EQ(read(data / "K.ADR"), changed);
  EXPECT_TRUE(std::filesystem::exists(data / ".zpa-K.ADR.jnl"));
  ::close(holder);
  ASSERT_EQ(disk->open("K.ADR", OpenMode::RANDOM, handle, 4), dos::OK);
  EXPECT_EQ(disk->close(handle), dos::OK);
  EXPECT_EQ(read(data / "K.ADR"), "11112222");
  EXPECT_FALSE(std::filesystem::exists(data / ".zpa-K.ADR.jnl"));

  // A file put in the place of the one the journal belongs to (an import, a
  // restore of another file) is another file: the journal is not put back
  // into it, but set aside where the user sees it, and the file opens.
  writeJournal(".zpa-K.ADR.jnl", journal);
  std::filesystem::remove(data / "K.ADR");
  write("K.ADR", "neuneune");
  {
    int h = 0;
    ASSERT_EQ(disk->open("K.ADR", OpenMode::RANDOM, h, 4), dos::JOURNAL_SET_ASIDE);
    EXPECT_NE(h, 0);
    EXPECT_EQ(disk->setAsideJournal().file, "K.ADR");
    EXPECT_EQ(disk->setAsideJournal().setAsideAs, "K.ADR.journal-1");
    EXPECT_EQ(disk->putRecord(h, 1, "eins"), dos::OK);
    EXPECT_EQ(disk->close(h), dos::OK);
  }
  EXPECT_EQ(read(data / "K.ADR"), "einseune");
  EXPECT_EQ(read(data / "K.ADR.journal-1"), journal);
  EXPECT_FALSE(std::filesystem::exists(data / ".zpa-K.ADR.jnl"));
  std::vector<std::string> listed;
  EXPECT_EQ(disk->list("*", listed), dos::OK);
  EXPECT_EQ(listed, (std::vector<std::string>{"K.ADR", "K.ADR.journal-1"}));
}

// A change cut short by a crash, and the data directory then copied (cp -a:
// a backup restore, a move to another disk) or moved to another file system:
// the copy's file is known by its bytes and rolled back like the original.
TEST_F(DiskSafetyTest, ACopyOrMoveAfterACrashIsRolledBackLikeTheOriginal) {
  write("K.ADR", "11112222333344445555");
  {
    int handle = 0;
    ASSERT_EQ(disk->open("K.ADR", OpenMode::RANDOM, handle, 4), dos::OK);
    // A delete: records moved down one by one; killed after the first write.
    crashAt(5, [&] {
      const std::array<RecordWrite, 3> writes{{{2, "3333"}, {3, "4444"}, {4, "5555"}}};
      static_cast<void>(disk->putRecords(handle, writes));  // killed at the second
    });
  }
  ASSERT_EQ(read(data / "K.ADR"), "11113333333344445555");
  struct Case {
    const char* what;
    std::string command;  // from data to the copy
    std::filesystem::path copy;
  };
  std::vector<Case> cases = {{"cp -a", "cp -a", scratch.path / "kopie"}};
  // /dev/shm is a file system of its own (tmpfs) where there is one.
  test::TempDir shm;
  if (struct stat a{}, b{}; ::stat("/dev/shm", &a) == 0 && ::stat(scratch.path.c_str(), &b) == 0 &&
                            a.st_dev != b.st_dev && ::access("/dev/shm", W_OK) == 0) {
    const std::filesystem::path there = std::filesystem::path("/dev/shm") / scratch.path.filename();
    cases.push_back({"mv to a tmpfs", "cp -a", there});
  }
  for (const Case& c : cases) {
    std::filesystem::remove_all(c.copy);
    ASSERT_EQ(std::system((c.command + " '" + data.string() + "' '" + c.copy.string() + "'").c_str()), 0);
    if (c.copy.string().starts_with("/dev/shm")) {
      // Moved, not copied: the original goes.
      std::filesystem::rename(data, scratch.path / "weg");
    }
    Disk there(c.copy);
    int handle = 0;
    ASSERT_EQ(there.open("K.ADR", OpenMode::RANDOM, handle, 4), dos::OK) << c.what;
    EXPECT_EQ(there.close(handle), dos::OK);
    EXPECT_EQ(read(c.copy / "K.ADR"), "11112222333344445555") << c.what;
    EXPECT_FALSE(std::filesystem::exists(c.copy / ".zpa-K.ADR.jnl")) << c.what;
    if (c.copy.string().starts_with("/dev/shm")) {
      std::filesystem::remove_all(c.copy);
      std::filesystem::rename(scratch.path / "weg", data);
    }
  }
}

// Record n of a file of records of that length, told apart by tag.
std::string sample(long n, char tag, std::size_t length) {
  std::string record = tag + std::to_string(n);
  record.resize(length, tag);
  return record;
}

// A change of 4000 records (a journal of some megabytes) killed after three
// of them: the next opening puts all 4000 back.
TEST_F(DiskSafetyTest, ALargeChangeCutShortIsRolledBackWhole) {
  constexpr long RECORDS = 4000;
  std::string old;
  for (long n = 1; n <= RECORDS; ++n) old += sample(n, 'a', 256);
  write("K.ADR", old);
  std::vector<std::string> fresh;
  for (long n = 1; n <= RECORDS; ++n) fresh.push_back(sample(n, 'N', 256));
  std::vector<RecordWrite> writes;
  for (long n = 1; n <= RECORDS; ++n) writes.push_back({n, fresh[static_cast<std::size_t>(n - 1)]});
  {
    int handle = 0;
    ASSERT_EQ(disk->open("K.ADR", OpenMode::RANDOM, handle, 256), dos::OK);
    // journal made, written, synced, directory synced; three records written
    crashAt(7, [&] { static_cast<void>(disk->putRecords(handle, writes)); });
  }
  const std::string crashed = read(data / "K.ADR");
  ASSERT_EQ(crashed.substr(0, 3 * 256), fresh[0] + fresh[1] + fresh[2]);
  ASSERT_EQ(crashed.substr(3 * 256), old.substr(3 * 256));
  ASSERT_GT(std::filesystem::file_size(data / ".zpa-K.ADR.jnl"), std::size_t{1} << 21);
  Disk next(data);
  int handle = 0;
  ASSERT_EQ(next.open("K.ADR", OpenMode::RANDOM, handle, 256), dos::OK);
  EXPECT_EQ(next.close(handle), dos::OK);
  EXPECT_TRUE(read(data / "K.ADR") == old);
  EXPECT_FALSE(std::filesystem::exists(data / ".zpa-K.ADR.jnl"));
}

// What cannot be a journal at the journal's name (a directory, a whole one
// naming offsets past 2^50) is set aside, and the file opens: every start
// does not fail on it again.
TEST_F(DiskSafetyTest, AJournalThatCannotBeUsedNeverBlocksItsFile) {
  for (const bool directory : {true, false}) {
    for (const auto& e : std::filesystem::directory_iterator(data)) std::filesystem::remove_all(e.path());
    write("K.ADR", "11112222");
    if (directory) {
      std::filesystem::create_directory(data / ".zpa-K.ADR.jnl");
    } else {
      Journal j;
      j.length = 8;
      j.recordLength = 4;
      j.entries = {{off_t{1} << 52, "", "xxxx"}};
      writeJournal(".zpa-K.ADR.jnl", encodeJournal(j));
    }
    Disk next(data);
    next.useFileSystem(faults);
    next.cleanUp();
    EXPECT_TRUE(std::filesystem::exists(data / ".zpa-K.ADR.jnl")) << "left for the opening to say";
    int handle = 0;
    ASSERT_EQ(next.open("K.ADR", OpenMode::RANDOM, handle, 4), dos::JOURNAL_SET_ASIDE) << directory;
    EXPECT_EQ(next.setAsideJournal().setAsideAs, "K.ADR.journal-1");
    std::string record;
    EXPECT_EQ(next.getRecord(handle, 2, record), dos::OK);
    EXPECT_EQ(record, "2222");
    EXPECT_EQ(next.close(handle), dos::OK);
    EXPECT_EQ(std::filesystem::is_directory(data / "K.ADR.journal-1"), directory);
    EXPECT_EQ(read(data / "K.ADR"), "11112222");
    // Once set aside, the file opens as any other.
    ASSERT_EQ(next.open("K.ADR", OpenMode::RANDOM, handle, 4), dos::OK);
    EXPECT_EQ(next.close(handle), dos::OK);
  }
  // On a disk that cannot be written the journal stays where it is; the file
  // is read all the same, as no journal of it says it is torn.
  std::filesystem::remove_all(data / "K.ADR.journal-1");
  std::filesystem::create_directory(data / ".zpa-K.ADR.jnl");
  faults.setWriteProtected(true);
  int handle = 0;
  ASSERT_EQ(disk->open("K.ADR", OpenMode::RANDOM, handle, 4), dos::JOURNAL_SET_ASIDE);
  EXPECT_EQ(disk->setAsideJournal().setAsideAs, "");
  EXPECT_EQ(disk->close(handle), dos::OK);
  EXPECT_TRUE(std::filesystem::is_directory(data / ".zpa-K.ADR.jnl"));
  faults.setWriteProtected(false);
}

}  // namespace
}  // namespace zpa

namespace zpa {
namespace {

// A record file the system would not let us write is read-only only as long as
// that lasts: made writable again, it takes the next change without being reopened.
TEST_F(DiskSafetyTest, AFileMadeWritableAgainTakesTheNextChange) {
  write("K.ADR", "1111");
  const auto check = [this] {
    int handle = 0;
    if (disk->open("K.ADR", OpenMode::RANDOM, handle, 4) != dos::OK) return 1;
    if (disk->putRecord(handle, 1, "2222") != dos::WRITE_PROTECTED) return 2;
    std::filesystem::permissions(data / "K.ADR",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    if (disk->putRecord(handle, 1, "3333") != dos::OK) return 3;
    EXPECT_EQ(disk->close(handle), dos::OK);
    return read(data / "K.ADR") == "3333" ? 0 : 4;
  };
  std::filesystem::permissions(data / "K.ADR", std::filesystem::perms::owner_read);
  if (::geteuid() != 0) {
    EXPECT_EQ(check(), 0);
    return;
  }
  // Root writes every file: the check runs as an ordinary user owning the file.
  std::filesystem::permissions(scratch.path, std::filesystem::perms::all);
  std::filesystem::permissions(data, std::filesystem::perms::all);
  ASSERT_EQ(::chown((data / "K.ADR").c_str(), 65534, 65534), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 ? check() : 9);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace zpa
