/*
 * Checks how the text of the printer setting is turned into a print destination: a kind, together
 * with a queue, a path or the text of a problem. A table of settings runs through one
 * parameterised test, which chooses its check by the expected kind. Separate tests take the
 * answers of lpstat, a path inside the data directory and the paper names. A FakeSpooler has to be
 * alive while fromSetting looks for a default destination, because an unset printer goes to the
 * spooler or to PDF files depending on what lpstat says.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "FakeSpooler.h"
#include "TestHost.h"
#include "host/printout/PrintDestination.h"
#include "host/printout/PrinterSetting.h"

namespace zpa {
namespace {

using test::TempDir;

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores. A setting of nullopt means unset, which is a different input from an empty string.
struct SettingCase {
  const char* name;
  std::optional<std::string> setting;
  PrintDestination::Kind kind;
  std::string where;  // for FILE: relative to the data directory
};

// The cases run as suite Cases/PrinterSetting; the plain TESTs below with the same first name do
// not use this fixture.
class PrinterSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(PrinterSetting, ChoosesTheTarget) {
  const SettingCase& c = GetParam();
  FakeSpooler spooler;  // no lpstat: no default destination
  TempDir data;
  // Stays nullopt for the unset case, so that unset and "" reach fromSetting as different
  // arguments.
  std::optional<std::string_view> setting;
  if (c.setting) setting = *c.setting;
  PrintDestination target = PrintDestination::fromSetting(setting, data.path);
  EXPECT_EQ(target.kind(), c.kind);
  if (c.kind == PrintDestination::Kind::PDF_DATA_DIRECTORY) {
    // where() gives the directory in absolute, normalised form, so the expected path is brought
    // into that form too.
    EXPECT_EQ(target.where(), std::filesystem::absolute(data.path).lexically_normal().string());
  } else if (c.kind == PrintDestination::Kind::INVALID) {
    // Only the presence of a problem text is checked, not its wording.
    EXPECT_NE(target.problem(), "");
  } else {
    EXPECT_EQ(target.where(), c.where);
  }
}

using Kind = PrintDestination::Kind;
// The kind is judged from the text: /dev/null is a device, but /dev/shm/zpa-no-such.prn is a file
// although it also lies under /dev.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrinterSetting,
    ::testing::Values(
        // Without a spooler's default destination: PDF files in the data directory.
        SettingCase{"unset", std::nullopt, Kind::PDF_DATA_DIRECTORY, ""},
        SettingCase{"empty", "", Kind::PDF_DATA_DIRECTORY, ""},
        SettingCase{"spooler", "lp", Kind::PDF_SPOOLER, ""},
        SettingCase{"spoolerEmptyQueue", "lp:", Kind::PDF_SPOOLER, ""},
        SettingCase{"queue", "lp:Buero_2.OG@server-1", Kind::PDF_SPOOLER, "Buero_2.OG@server-1"},
        SettingCase{"rawSpooler", "lp-raw", Kind::RAW_SPOOLER, ""},
        SettingCase{"rawSpoolerEmptyQueue", "lp-raw:", Kind::RAW_SPOOLER, ""},
        SettingCase{"rawQueue", "lp-raw:Nadeldrucker", Kind::RAW_SPOOLER, "Nadeldrucker"},
        SettingCase{"queueLikeAnOption", "lp:-h", Kind::INVALID, ""},
        SettingCase{"rawQueueLikeAnOption", "lp-raw:-h", Kind::INVALID, ""},
        SettingCase{"queueWithShellText", "lp:x;rm -rf ~", Kind::INVALID, ""},
        SettingCase{"queueWithCommand", "lp:$(id)", Kind::INVALID, ""},
        SettingCase{"queueWithBlank", "lp:a b", Kind::INVALID, ""},
        SettingCase{"pdfDirectory", "pdf:/tmp/ausdrucke", Kind::PDF_DIRECTORY, "/tmp/ausdrucke"},
        SettingCase{"pdfWithoutDirectory", "pdf:", Kind::INVALID, ""},
        // The forms' words in any case; what follows stays as written.
        SettingCase{"pdfInCapitals", "PDF:/tmp/Ausdrucke", Kind::PDF_DIRECTORY, "/tmp/Ausdrucke"},
        SettingCase{"spoolerInCapitals", "LP:Buero", Kind::PDF_SPOOLER, "Buero"},
        SettingCase{"rawSpoolerMixedCase", "Lp-Raw", Kind::RAW_SPOOLER, ""},
        SettingCase{"device", "/dev/null", Kind::DEVICE, "/dev/null"},
        SettingCase{"missingDevice", "/dev/zpa-no-such-lp", Kind::DEVICE, "/dev/zpa-no-such-lp"},
        // A name that only starts like a spooler setting is a file.
        SettingCase{"fileNamedLikeTheSpooler", "/tmp/lpx", Kind::FILE, "/tmp/lpx"},
        SettingCase{"sharedMemoryFile", "/dev/shm/zpa-no-such.prn", Kind::FILE, "/dev/shm/zpa-no-such.prn"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(PrinterSetting, UnsetUsesTheSpoolersDefaultDestinationWhenThereIsOne) {
  TempDir data;
  {
    FakeSpooler spooler;
    spooler.lpstat("system default destination: office");
    EXPECT_EQ(PrintDestination::fromSetting(std::nullopt, data.path).kind(), Kind::PDF_SPOOLER);
  }
  {
    // This answer also contains the words "system default destination", so finding those words
    // alone must not count as having a default.
    FakeSpooler spooler;
    spooler.lpstat("no system default destination");
    EXPECT_EQ(PrintDestination::fromSetting(std::nullopt, data.path).kind(), Kind::PDF_DATA_DIRECTORY);
  }
}

TEST(PrinterSetting, AnyOtherPathIsAFile) {
  TempDir data;
  // Nothing here creates the file; the path alone makes it a FILE and comes back unchanged.
  const std::string path = (data.path / "drucker.out").string();
  PrintDestination target = PrintDestination::fromSetting(path, data.path);
  EXPECT_EQ(target.kind(), Kind::FILE);
  EXPECT_EQ(target.where(), path);
}

// An unknown name gives nullopt instead of falling back to A4, so a caller can tell a wrong
// setting from an unset one.
TEST(PaperSetting, KnownNamesOnly) {
  EXPECT_EQ(paperFromSetting(std::nullopt), Paper::A4);
  EXPECT_EQ(paperFromSetting(""), Paper::A4);
  EXPECT_EQ(paperFromSetting("a4"), Paper::A4);
  EXPECT_EQ(paperFromSetting("Letter"), Paper::LETTER);
  EXPECT_EQ(paperFromSetting("A5"), std::nullopt);
}

}  // namespace
}  // namespace zpa
