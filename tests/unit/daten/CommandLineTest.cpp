// zpa-daten's command line as getopt reads one: a value after its option, joined
// to a short option (-oFILE) or after "=" (--output=FILE).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DatenFixture.h"
#include "DemoFiles.h"

namespace zpa::daten::test {
namespace {

class DatenCommandLine : public DatenTest {
 protected:
  void SetUp() override {
    // This override replaces the SetUp of the base class, which therefore has to be called here.
    DatenTest::SetUp();
    const auto files = tools::demoFiles();
    const auto kunden = std::find_if(files.begin(), files.end(),
                                     [](const tools::DemoFile& f) { return f.name == "KUNDEN.ADR"; });
    // Stops before the iterator is dereferenced if no demo file has this name.
    ASSERT_NE(kunden, files.end());
    write("KUNDEN.ADR", kunden->bytes);
  }
};

TEST_F(DatenCommandLine, EveryFormOfTheOutputOptionWritesTheSameFile) {
  ASSERT_EQ(run({"export", file("KUNDEN.ADR"), "-o", file("KUNDEN.csv")}), 0) << err.str();
  const std::string csv = read("KUNDEN.csv");
  // Makes sure that the reference holds real data, as two empty exports would be equal too.
  ASSERT_NE(csv.find("Mustermann"), std::string::npos) << csv;
  const struct {
    const char* name;
    std::vector<std::string> option;
  } forms[] = {{"a.csv", {"-o", file("a.csv")}},
               {"b.csv", {"-o" + file("b.csv")}},
               {"c.csv", {"--output", file("c.csv")}},
               {"d.csv", {"--output=" + file("d.csv")}}};
  for (const auto& form : forms) {
    std::vector<std::string> words = {"export", file("KUNDEN.ADR")};
    words.insert(words.end(), form.option.begin(), form.option.end());
    // The views point into the strings of words, which must stay unchanged until the tool has
    // returned.
    const std::vector<std::string_view> views(words.begin(), words.end());
    // Both streams are emptied so that a failure shows only the text of its own form.
    out.str("");
    err.str("");
    ASSERT_EQ(runDataTool(views, out, err), 0) << form.option.front() << ": " << err.str();
    EXPECT_EQ(read(form.name), csv) << form.option.front();
  }
}

TEST_F(DatenCommandLine, JoinedValuesOfTheOtherOptionsAndStandardOutput) {
  // A single hyphen as the file name stands for standard output.
  for (const char* output : {"-o-", "--output=-"}) {
    for (const char* format : {"-fvcard", "--format=vcard"}) {
      ::testing::internal::CaptureStdout();
      const int status = run({"export", file("KUNDEN.ADR"), format, output});
      // Ends the capture before anything is checked, so that a failed check cannot leave standard
      // output redirected.
      const std::string written = ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(status, 0) << format << " " << output << ": " << err.str();
      // Searching backwards from position 0 can match only at the very start of the text.
      EXPECT_EQ(written.rfind("BEGIN:VCARD", 0), 0u)
          << format << " " << output << ": " << written.substr(0, 80);
    }
  }
  // In particular, no file named "-" may have been created.
  EXPECT_EQ(names(), std::vector<std::string>{"KUNDEN.ADR"}) << "standard output only";
}

TEST_F(DatenCommandLine, AMissingValueIsAWrongCommandLine) {
  // Nothing after the equals sign counts as a missing value, not as an empty file name.
  EXPECT_EQ(run({"export", file("KUNDEN.ADR"), "--output="}), 2);
  EXPECT_NE(err.str().find("-o braucht einen Dateinamen"), std::string::npos) << err.str();
  EXPECT_EQ(run({"export", file("KUNDEN.ADR"), "-o"}), 2);
  // All that follows -f is its value, so this asks for a format csvx and not for csv plus an
  // option x.
  EXPECT_EQ(run({"export", file("KUNDEN.ADR"), "-fcsvx"}), 2);
  EXPECT_NE(err.str().find("--format kennt csv, tabelle und vcard"), std::string::npos) << err.str();
  // Here the joined text is not split off as a value: the message names the whole word.
  EXPECT_EQ(run({"export", file("KUNDEN.ADR"), "-sx"}), 2);
  EXPECT_NE(err.str().find("unbekannte Option „-sx“"), std::string::npos) << err.str();
  // None of the refused calls may leave an output file behind.
  EXPECT_EQ(names(), std::vector<std::string>{"KUNDEN.ADR"});
}

}  // namespace
}  // namespace zpa::daten::test
