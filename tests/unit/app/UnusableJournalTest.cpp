// A journal at a record file's hidden journal name that the program cannot
// use (a directory, one of another file) as the user meets it: the address
// screen opens with the file's records, and the message line says in words
// what became of the journal, once.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "WritePaths.h"
#include "base/Messages.h"

namespace zpa::test {
namespace {

TEST(UnusableJournal, TheAddressScreenOpensAndSaysWhereTheJournalWent) {
  for (const bool directory : {true, false}) {
    TempDir dir;
    prepareDataDirectory(dir.path, sample::standard());
    const std::filesystem::path journal = dir.path / ".zpa-KUNDEN.ADR.jnl";
    if (directory) {
      std::filesystem::create_directory(journal);
    } else {
      dir.write(".zpa-KUNDEN.ADR.jnl", "zPA rollback journal 2\nnichts als Unsinn\n");
      std::filesystem::permissions(journal, std::filesystem::perms::owner_read);
      // None of ours: a file with a second name (alone, a journal cut short would only be removed).
      std::filesystem::create_hard_link(journal, dir.path / "zweiter-name");
    }
    ScriptedProgram run(dir.path);
    std::vector<std::string> again;
    bool shown = false;
    std::string name;
    std::string screen;  // the record screen shows its messages inside its frame
    run.keys("1<Enter>")
        .then([&] {
          shown = recordScreenShown(run);
          name = run.row(2);
          for (int r = 1; r <= 25; ++r) screen += run.row(r) + "\n";
        })
        .keys("<Esc>1<Enter>")
        .then([&] {
          for (int r = 1; r <= 25; ++r) again.push_back(run.row(r));
        });
    run.run();
    const std::string said = "Journal nicht angewandt, beiseite gelegt: KUNDEN.ADR.journal-1";
    EXPECT_TRUE(shown) << directory;
    EXPECT_NE(name.find("KUNDEN.ADR"), std::string::npos) << name;
    EXPECT_NE(screen.find(said), std::string::npos) << directory << screen;
    EXPECT_EQ(screen.find(run.messageText(msg::DEVICE_ERROR)), std::string::npos) << directory;
    for (const std::string& row : again) {
      EXPECT_EQ(row.find(said), std::string::npos) << "said once, not at every opening";
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path / "KUNDEN.ADR.journal-1")) << directory;
    EXPECT_FALSE(std::filesystem::exists(journal)) << directory;
  }
}

// Setting the journal aside is a write of the opening: with each of its steps
// failed (each way a step fails) or the process killed there, the journal is
// never applied, the screen opens and says what became of it, and the next
// start and opening set it aside whole, leaving nothing hidden.
TEST(UnusableJournal, SettingItAsideFailedOrKilledAtEveryStepNeverAppliesIt) {
  const std::string planted = "zPA rollback journal 2\nvon einem anderen\n";
  const auto prepare = [&](const std::filesystem::path& directory) {
    prepareDataDirectory(directory, sample::standard());
    const std::filesystem::path journal = directory / ".zpa-KUNDEN.ADR.jnl";
    std::ofstream(journal, std::ios::binary) << planted;
    // Others may write it: no journal of ours.
    std::filesystem::permissions(journal, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_write |
                                              std::filesystem::perms::group_write);
  };
  const std::string moved = "Journal nicht angewandt, beiseite gelegt: KUNDEN.ADR.journal-1";
  const std::string kept = "Journal von KUNDEN.ADR unbrauchbar, nicht angewandt";
  // The address screen opened under a fault; what its frame said.
  const auto open = [&](const std::filesystem::path& directory, const std::function<void(DiskFaults&)>& arm) {
    ScriptedProgram run(directory);
    std::string screen;
    run.keys("")
        .then([&] {
          run.faults().resetSteps();
          arm(run.faults());
        })
        .keys("1<Enter>")
        .then([&] {
          for (int r = 1; r <= 25; ++r) screen += run.row(r) + "\n";
          if (!recordScreenShown(run)) screen += "(no record screen)";
        });
    run.run();
    return screen;
  };
  // The journal lies whole under one of its names, and KUNDEN.ADR is untouched.
  const auto unapplied = [&](const std::filesystem::path& directory, const std::string& where) {
    EXPECT_EQ(directoryState(directory).at("KUNDEN.ADR"), sample::KUNDEN) << where;
    const DirectoryState files = directoryState(directory);
    const bool hidden = files.count(".zpa-KUNDEN.ADR.jnl") != 0;
    const bool aside = files.count("KUNDEN.ADR.journal-1") != 0;
    EXPECT_NE(hidden, aside) << where;
    EXPECT_EQ(files.at(hidden ? ".zpa-KUNDEN.ADR.jnl" : "KUNDEN.ADR.journal-1"), planted) << where;
    return hidden;
  };
  for (long n = 0;; ++n) {
    ASSERT_LT(n, 20);
    for (const int code : {dos::DEVICE_IO_ERROR, dos::DISK_FULL, dos::WRITE_PROTECTED}) {
      const std::string where = "step " + std::to_string(n) + " failed with " + std::to_string(code);
      TempDir dir;
      prepare(dir.path);
      const std::string screen = open(dir.path, [&](DiskFaults& faults) { faults.failStep(n, code); });
      const bool hidden = unapplied(dir.path, where);
      EXPECT_NE(screen.find(hidden ? kept : moved), std::string::npos) << where << screen;
      EXPECT_EQ(screen.find("(no record screen)"), std::string::npos) << where;
      // The next opening sets aside what is still there.
      EXPECT_NE(open(dir.path, [](DiskFaults&) {}).find(hidden ? moved : "A D R E S S E N"),
                std::string::npos)
          << where;
      EXPECT_FALSE(unapplied(dir.path, where + ", next opening")) << where;
    }
    // Killed at the step: the next start and opening find it unapplied, and set it aside.
    TempDir dir;
    prepare(dir.path);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        static_cast<void>(open(dir.path, [&](DiskFaults& faults) { faults.killAtStep(n); }));
      } catch (...) {
        ::_exit(4);
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string where = "killed at step " + std::to_string(n);
    static_cast<void>(unapplied(dir.path, where));
    static_cast<void>(open(dir.path, [](DiskFaults&) {}));
    EXPECT_FALSE(unapplied(dir.path, where + ", next opening")) << where;
    EXPECT_TRUE(hiddenFiles(directoryState(dir.path)).empty()) << where << describe(directoryState(dir.path));
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << where;
      EXPECT_GE(n, 2) << "the move and the directory's sync are steps of their own";
      break;  // the opening took fewer steps: every one has been tried
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << where;
  }
}

}  // namespace
}  // namespace zpa::test
