// A journal at a record file's hidden journal name that the program cannot
// use (a directory, one of another file) as the user meets it: the address
// screen opens with the file's records, and the message line says in words
// what became of the journal, once.

#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
}  // namespace zpa::test
