/*
 * Checks how numbers become text and text becomes numbers, and how CONFIG.ZPA is loaded and saved
 * through the machine's disk. The number tests call the two conversions directly. The fixture
 * tests put raw bytes into the directory behind that disk, call the loader, saver or item reader,
 * and compare error codes, values and stored bytes. Failure cases start from marked values, which
 * shows whether a failed load or save left the old state whole.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "MachineFixture.h"
#include "base/Configuration.h"
#include "platform/DosError.h"

namespace zpa::test {
namespace {

class ConfigurationTest : public MachineTest {
 protected:
  // Replaces CONFIG.ZPA with the given bytes and loads it into a fresh Configuration. A wrong
  // error code is recorded without ending the test, so the object comes back either way and
  // callers can go on checking its fields.
  Configuration load(const std::string& bytes, int expectedError = dos::OK) {
    dir.write("CONFIG.ZPA", bytes);
    Configuration c;
    EXPECT_EQ(loadConfiguration(machine().disk, c), expectedError);
    return c;
  }
};

TEST(NumberText, WritesSignPositionDigitsAndOneBlank) {
  struct Case {
    double value;
    const char* text;
  };
  // The sign position holds a blank or a minus, and no zero stands before the point: 0.14 gives "
  // .14 ", -0.05 gives "-.05 ". Negative zero must look like plain zero, and one third keeps 16
  // digits.
  const std::vector<Case> cases = {
      {0.14, " .14 "}, {0.16, " .16 "},        {-0.05, "-.05 "},  {1, " 1 "},
      {0, " 0 "},      {-0.0, " 0 "},          {6, " 6 "},        {12.5, " 12.5 "},
      {-3, "-3 "},     {1234567, " 1234567 "}, {0.075, " .075 "}, {1.0 / 3, " .3333333333333333 "},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberValue, ReadsDecimalAndExponentForms) {
  struct Case {
    const char* text;
    double value;
  };
  // The longest beginning that forms a number counts: "12.5.3" stops at the second point and gives
  // 12.5, and "3E" drops the exponent letter that has no digits. Text without a number gives 0, so
  // a caller cannot tell "abc" from "0" by the result.
  const std::vector<Case> cases = {
      {".14", 0.14}, {"0.14", 0.14},  {"1.4E-1", 0.14}, {"1.4e-1", 0.14}, {"1.4D-1", 0.14},
      {"+.5", 0.5},  {"-.05", -0.05}, {"7", 7},         {"12.5.3", 12.5}, {"abc", 0},
      {"", 0},       {"-", 0},        {"3E", 3},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(numberValue(c.text), c.value) << c.text;
}

// A number a double cannot hold is out of range (infinite), never 0; one that
// is merely long (leading zeros, many digits) keeps its value.
TEST(NumberValue, BeyondADoubleIsInfiniteAndLongTextKeepsItsValue) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::string nines(5000, '9');
  const std::string zeros(5000, '0');
  struct Case {
    std::string text;
    double value;
  };
  // Digits and exponent have to be weighed together. A 1 with 400 zeros is too large by itself,
  // yet "e-400" brings it back to 1; likewise 300 zeros after the point cancel against "e301".
  // Values too small for a double become 0, unlike those too large.
  const std::vector<Case> cases = {
      {"1e999", inf},
      {"-1e999", -inf},
      {"1D99999999999999999999", inf},
      {"1" + std::string(399, '0'), inf},
      {nines, inf},
      {"-" + nines + ".5", -inf},
      {"1e-999", 0},
      {"." + zeros + "1", 0},
      {zeros + "7.25", 7.25},
      {"." + std::string(300, '0') + "1e301", 1},
      {"1" + std::string(400, '0') + "e-400", 1},
      {"0." + nines + "e1", 10},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  // Exact comparison is needed, because EXPECT_DOUBLE_EQ allows a few units in the last place and
  // would accept the largest double in place of infinity.
  for (const auto& c : cases)
    EXPECT_EQ(numberValue(c.text), c.value)
        << c.text.substr(0, 40) << " (" << c.text.size() << " characters)";
}

TEST_F(ConfigurationTest, ReadsTheSixItems) {
  const Configuration c = load(GOOD_CONFIG);
  EXPECT_EQ(c.standardAddressFile, "KUNDEN.ADR");
  EXPECT_EQ(c.standardArticleFile, "LAGER.ART");
  EXPECT_EQ(c.standardTextBlockFile, "BRIEFE.TBS");
  EXPECT_DOUBLE_EQ(c.vatRate, 0.19);
  EXPECT_EQ(c.beepOnMessage, 0);
  EXPECT_EQ(c.messageAttribute, 1);
}

TEST_F(ConfigurationTest, HandMadeRatesGiveTheSameValue) {
  for (const char* rate : {" .14 ", "0.14", "1.4E-1", "  0.140", "1.4D-1 "}) {
    const Configuration c = load(std::string("A.ADR\r\nB.ART\r\nC.TBS\r\n") + rate + "\r\n1\r\n5\r\n\x1A");
    EXPECT_DOUBLE_EQ(c.vatRate, 0.14) << rate;
    EXPECT_EQ(c.beepOnMessage, 1) << rate;
    EXPECT_EQ(c.messageAttribute, 5) << rate;
  }
}

TEST_F(ConfigurationTest, ItemSeparatorsAndLineEnds) {
  // Commas end items too; LF alone is a line end; the last line may lack its end.
  Configuration c = load("A.ADR,B.ART\nC.TBS\r\n.16, 1 ,3");
  EXPECT_EQ(c.standardAddressFile, "A.ADR");
  EXPECT_EQ(c.standardArticleFile, "B.ART");
  EXPECT_EQ(c.standardTextBlockFile, "C.TBS");
  EXPECT_DOUBLE_EQ(c.vatRate, 0.16);
  EXPECT_EQ(c.beepOnMessage, 1);
  EXPECT_EQ(c.messageAttribute, 3);
  // Blanks before a name are skipped, blanks after it dropped.
  c = load("   A.ADR  \r\nB.ART\r\nC.TBS\r\n.16\r\n0\r\n2\r\n");
  EXPECT_EQ(c.standardAddressFile, "A.ADR");
}

TEST_F(ConfigurationTest, ReadingStopsAtTheEndByte) {
  // Enough items for a full configuration are present, but only the four before the \x1A byte
  // count, so the load must run out of input.
  load("A.ADR\r\nB.ART\r\nC.TBS\r\n .14 \r\n\x1A 1 \r\n 1 \r\n", dos::INPUT_PAST_END);
}

TEST_F(ConfigurationTest, FewerThanSixItemsFailAndChangeNothing) {
  // One object serves all three inputs, so a field changed by any failed load would show up in the
  // checks that follow.
  Configuration c;
  c.standardAddressFile = "ALT.ADR";
  c.messageAttribute = 4;
  for (const std::string& bytes :
       {std::string(""), std::string("A.ADR\r\nB.ART\r\nC.TBS\r\n .14 \r\n 1 \r\n\x1A"),
        std::string("A.ADR\r\n")}) {
    dir.write("CONFIG.ZPA", bytes);
    EXPECT_EQ(loadConfiguration(machine().disk, c), dos::INPUT_PAST_END);
    EXPECT_EQ(c.standardAddressFile, "ALT.ADR");
    EXPECT_EQ(c.messageAttribute, 4);
  }
  EXPECT_FALSE(machine().disk.isOpen("CONFIG.ZPA"));
}

// A number item beyond a double is a fault of the file, as a missing item is:
// the configuration stays as it was and the caller learns of it.
TEST_F(ConfigurationTest, NumberBeyondADoubleIsRefusedAndChangesNothing) {
  const std::string names = "A.ADR\r\nB.ART\r\nC.TBS\r\n";
  // The oversized number stands in turn in the fourth, fifth and sixth place, so each numeric item
  // is covered, and the rate with both signs.
  for (const std::string& numbers :
       {std::string("1e999\r\n 1 \r\n 1 \r\n"), std::string("-1E999\r\n 1 \r\n 1 \r\n"),
        " .14 \r\n" + std::string(400, '9') + "\r\n 1 \r\n", std::string(" .14 \r\n 1 \r\n 1e400\r\n")}) {
    dir.write("CONFIG.ZPA", names + numbers + "\x1A");
    Configuration c;
    c.standardAddressFile = "ALT.ADR";
    c.vatRate = 0.07;
    // Some error is required, but the test does not fix which one.
    EXPECT_NE(loadConfiguration(machine().disk, c), dos::OK) << numbers.substr(0, 20);
    EXPECT_EQ(c.standardAddressFile, "ALT.ADR");
    EXPECT_EQ(c.vatRate, 0.07);
    EXPECT_FALSE(machine().disk.isOpen("CONFIG.ZPA"));
  }
}

TEST_F(ConfigurationTest, MissingFileIsFileNotFound) {
  Configuration c;
  EXPECT_EQ(loadConfiguration(machine().disk, c), dos::FILE_NOT_FOUND);
}

TEST_F(ConfigurationTest, SaveWritesTheExactBytesAndReadsBackUnchanged) {
  Configuration c;
  c.standardAddressFile = "KUNDEN.ADR";
  c.standardArticleFile = "LAGER.ART";
  c.standardTextBlockFile = "BRIEFE.TBS";
  c.vatRate = 0.16;
  c.beepOnMessage = 0;
  c.messageAttribute = 6;
  ASSERT_EQ(saveConfiguration(machine().disk, c), dos::OK);
  // Names are written bare, numbers in the numberText form with its sign position and closing
  // blank. Every item has its own CR LF, and one \x1A byte ends the file.
  EXPECT_EQ(dir.read("CONFIG.ZPA"), "KUNDEN.ADR\r\nLAGER.ART\r\nBRIEFE.TBS\r\n .16 \r\n 0 \r\n 6 \r\n\x1A");

  // A fresh object is used so that matching values can only have come from the file.
  Configuration back;
  ASSERT_EQ(loadConfiguration(machine().disk, back), dos::OK);
  EXPECT_EQ(back.standardAddressFile, c.standardAddressFile);
  EXPECT_EQ(back.standardArticleFile, c.standardArticleFile);
  EXPECT_EQ(back.standardTextBlockFile, c.standardTextBlockFile);
  EXPECT_EQ(back.vatRate, c.vatRate);
  EXPECT_EQ(back.beepOnMessage, c.beepOnMessage);
  EXPECT_EQ(back.messageAttribute, c.messageAttribute);
}

TEST_F(ConfigurationTest, FailedSaveLeavesTheOldFile) {
  dir.write("CONFIG.ZPA", GOOD_CONFIG);
  Configuration c;
  c.standardAddressFile = "NEU.ADR";
  Disk& disk = machine().disk;
  faults.setFullAfter(10);
  // The old content must survive a save that runs out of space, so new bytes may not replace it
  // before the save has succeeded.
  EXPECT_EQ(saveConfiguration(disk, c), dos::DISK_FULL);
  EXPECT_EQ(dir.read("CONFIG.ZPA"), GOOD_CONFIG);
  // The space limit is lifted first; otherwise the second save could fail for the full disk
  // instead of the write protection.
  faults.setFullAfter(std::nullopt);
  faults.setWriteProtected(true);
  EXPECT_EQ(saveConfiguration(machine().disk, c), dos::WRITE_PROTECTED);
  EXPECT_EQ(dir.read("CONFIG.ZPA"), GOOD_CONFIG);
}

TEST_F(ConfigurationTest, ItemReaderKeepsNumbersOfOneLineApart) {
  // DRUCKER.ZPA and ruler files use the same reader: several numbers on a line,
  // a text item after a number line.
  dir.write("X.ZPA", "889, 223 \r\n 1 2\r\nESC E\r\n\x1A");
  int handle = 0;
  ASSERT_EQ(machine().disk.open("X.ZPA", OpenMode::INPUT, handle), dos::OK);
  // The reader works on a handle that the caller has opened and must close again.
  ItemReader reader(machine().disk, handle);
  double a = 0, b = 0, c = 0, d = 0;
  std::string text;
  // Number items end at a comma, a blank or a line end: four calls give 889, 223, 1 and 2 across
  // two lines. The text item then starts on the next line and keeps its inner blank.
  EXPECT_EQ(reader.readNumber(a), dos::OK);
  EXPECT_EQ(reader.readNumber(b), dos::OK);
  EXPECT_EQ(reader.readNumber(c), dos::OK);
  EXPECT_EQ(reader.readNumber(d), dos::OK);
  EXPECT_EQ(reader.readText(text), dos::OK);
  EXPECT_EQ(a, 889);
  EXPECT_EQ(b, 223);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(text, "ESC E");
  EXPECT_EQ(reader.readText(text), dos::INPUT_PAST_END);
  EXPECT_EQ(machine().disk.close(handle), dos::OK);
}

TEST_F(ConfigurationTest, ItemReaderGivesWholeLinesAfterTheNumbers) {
  // The shape of DRUCKER.ZPA: two numbers, then lines read as they stand.
  dir.write("D.ZPA", "889,152 \r\n27,69, Fett\r\n\r\n 15,\nohne Ende");
  int handle = 0;
  ASSERT_EQ(machine().disk.open("D.ZPA", OpenMode::INPUT, handle), dos::OK);
  ItemReader reader(machine().disk, handle);
  double port = 0, mask = 0;
  EXPECT_EQ(reader.readNumber(port), dos::OK);
  EXPECT_EQ(reader.readNumber(mask), dos::OK);
  // After the second number the rest of its line is used up, so the first whole line is "27,69,
  // Fett". Commas and leading blanks stay, an empty line counts as a line, and the last one needs
  // no line end.
  std::vector<std::string> lines(4);
  for (std::string& line : lines) EXPECT_EQ(reader.readLine(line), dos::OK);
  EXPECT_EQ(port, 889);
  EXPECT_EQ(mask, 152);
  EXPECT_EQ(lines, (std::vector<std::string>{"27,69, Fett", "", " 15,", "ohne Ende"}));
  std::string line;
  EXPECT_EQ(reader.readLine(line), dos::INPUT_PAST_END);
  EXPECT_EQ(machine().disk.close(handle), dos::OK);
}

TEST_F(ConfigurationTest, NameWithADirectoryIsKeptButNeverOpenedOutside) {
  const Configuration c = load("../GEHEIM.ADR\r\nB.ART\r\nC.TBS\r\n .14 \r\n 0 \r\n 1 \r\n\x1A");
  EXPECT_EQ(c.standardAddressFile, "../GEHEIM.ADR");
  int handle = 0;
  // The loader takes the name as plain data; the refusal comes from the disk when the file is
  // opened.
  EXPECT_NE(machine().disk.open(c.standardAddressFile, OpenMode::RANDOM, handle, 100), dos::OK);
  // The error code alone would not show whether a file had been created in the parent directory.
  EXPECT_FALSE(std::filesystem::exists(dir.path.parent_path() / "GEHEIM.ADR"));
}

}  // namespace
}  // namespace zpa::test

namespace zpa::test {
namespace {

TEST_F(ConfigurationTest, AnEndlessFirstItemTakesNoMoreMemoryThanAnItemMay) {
  // 8 MiB without a line end, stored sparse: the items never end, the memory taken stays small.
  dir.write("CONFIG.ZPA", "KUNDEN");
  // Growing the file appends zero bytes, so no comma or line end ever closes the first item.
  std::filesystem::resize_file(dir.path / "CONFIG.ZPA", 8L << 20);
  struct rusage before {};
  ::getrusage(RUSAGE_SELF, &before);
  Configuration c;
  EXPECT_NE(loadConfiguration(machine().disk, c), dos::OK);  // fewer than six items
  struct rusage after {};
  ::getrusage(RUSAGE_SELF, &after);
  // The limit is 4096 kilobytes, half the file's size, so a reader that collected the whole 8 MiB
  // in memory would exceed it.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 4L * 1024) << "kilobytes taken";
}

}  // namespace
}  // namespace zpa::test
