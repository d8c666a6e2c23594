// zpa-daten on a record file whose last change a crash cut short: it exports
// the records as the office program will find them, never the half-done
// change, and writes nothing into the data directory.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include "DatenFixture.h"
#include "platform/Disk.h"
#include "platform/DiskFaults.h"
#include "platform/RollbackJournal.h"

namespace zpa::daten::test {
namespace {

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}
std::string address(const std::string& name) {
  return padded(padded("Herrn", 10) + padded("Hans", 20) + padded(name, 20), 256);
}

class TornRecordFile : public DatenTest {
 protected:
  // KUNDEN.ADR with the addresses Alt3 and Alt4, and a change to Neu3 and Neu4
  // killed after its first record.
  void crashAChange() {
    write("KUNDEN.ADR", padded(" 4", 256) + address("") + address("Alt3") + address("Alt4"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Disk disk(path(""));
      DiskFaults faults;
      disk.useFileSystem(faults);
      int handle = 0;
      if (disk.open("KUNDEN.ADR", OpenMode::RANDOM, handle, 256) != dos::OK) ::_exit(2);
      // journal made, written, synced, directory synced, record 3: killed before record 4
      faults.killAtStep(5);
      const std::string three = address("Neu3");
      const std::string four = address("Neu4");
      const std::array<RecordWrite, 2> writes{{{3, three}, {4, four}}};
      static_cast<void>(disk.putRecords(handle, writes));
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_NE(read("KUNDEN.ADR").find("Neu3"), std::string::npos);
    ASSERT_TRUE(exists(".zpa-KUNDEN.ADR.jnl"));
  }
};

TEST_F(TornRecordFile, TheExportHasTheRecordsAsBeforeTheChangeAndNothingIsWritten) {
  crashAChange();
  const std::string torn = read("KUNDEN.ADR");
  const std::string journal = read(".zpa-KUNDEN.ADR.jnl");
  ASSERT_EQ(run({"export", file("KUNDEN.ADR"), "-o", file("k.csv")}), 0) << err.str();
  const std::string csv = read("k.csv");
  EXPECT_NE(csv.find("Alt3"), std::string::npos) << csv;
  EXPECT_NE(csv.find("Alt4"), std::string::npos);
  EXPECT_EQ(csv.find("Neu"), std::string::npos) << csv;
  EXPECT_NE(err.str().find("mittendrin ab"), std::string::npos) << err.str();
  EXPECT_EQ(read("KUNDEN.ADR"), torn);
  EXPECT_EQ(read(".zpa-KUNDEN.ADR.jnl"), journal);
}

TEST_F(TornRecordFile, AConversionTakesTheRecordsAsBeforeTheChange) {
  crashAChange();
  ASSERT_EQ(run({"convert", file("KUNDEN.ADR"), file("NEU.ADR")}), 0) << err.str();
  const std::string converted = read("NEU.ADR");
  EXPECT_NE(converted.find("Alt3"), std::string::npos);
  EXPECT_NE(converted.find("Alt4"), std::string::npos);
  EXPECT_EQ(converted.find("Neu"), std::string::npos);
  EXPECT_NE(err.str().find("mittendrin ab"), std::string::npos) << err.str();
}

TEST_F(TornRecordFile, AJournalTheProgramWouldNotApplyStopsTheExport) {
  crashAChange();
  ASSERT_EQ(::chmod(path(".zpa-KUNDEN.ADR.jnl").c_str(), 0666), 0);
  EXPECT_NE(run({"export", file("KUNDEN.ADR"), "-o", file("k.csv")}), 0);
  EXPECT_NE(err.str().find("nicht anwendet"), std::string::npos) << err.str();
  EXPECT_FALSE(exists("k.csv"));
  EXPECT_EQ(out.str(), "");
}

TEST_F(TornRecordFile, AFinishedOrCutJournalChangesNothing) {
  write("KUNDEN.ADR", padded(" 3", 256) + address("") + address("Alt3"));
  write(".zpa-KUNDEN.ADR.jnl", "zPA rollback journal 2\n0000");  // cut short while it was written
  ASSERT_EQ(::chmod(path(".zpa-KUNDEN.ADR.jnl").c_str(), 0600), 0);
  ASSERT_EQ(run({"export", file("KUNDEN.ADR"), "-o", file("k.csv")}), 0) << err.str();
  EXPECT_NE(read("k.csv").find("Alt3"), std::string::npos);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace zpa::daten::test
