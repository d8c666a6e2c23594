// ZPA.INI: each key on and off, what a wrong line says, and the file --init
// writes read back by the same reader.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MachineFixture.h"
#include "base/Settings.h"

namespace zpa::test {
namespace {

TEST(Settings, WithoutAFileEverythingIsAsUnderDos) {
  const Settings dos;
  EXPECT_FALSE(dos.replaceOnType());
  EXPECT_FALSE(dos.askBeforeEnding());
  EXPECT_EQ(dos.currency(), "DM");
  EXPECT_FALSE(dos.decimalComma());
  EXPECT_EQ(dos.postcodeDigits(), 4);
  // While the decimal comma is off, the text passes through unchanged, leading blanks included.
  EXPECT_EQ(dos.decimalText("  1234.56"), "  1234.56");
}

TEST(Settings, EachKeyOnAndOff) {
  Settings on;
  // Keys and yes/no values are read without regard to case, blanks around the equals sign are
  // optional, and text after a semicolon is dropped. An empty result means that no line was
  // objected to.
  EXPECT_TRUE(on.read("eingabe_ersetzen = ja\r\nBeenden_Fragen=JA\r\nwaehrung = EUR ; the heading\r\n"
                      "dezimalkomma = ja\r\npostleitzahl = 5\r\n")
                  .empty());
  EXPECT_TRUE(on.replaceOnType());
  EXPECT_TRUE(on.askBeforeEnding());
  EXPECT_EQ(on.currency(), "EUR");
  EXPECT_TRUE(on.decimalComma());
  EXPECT_EQ(on.postcodeDigits(), 5);
  EXPECT_EQ(on.decimalText("  1234.56"), "  1234,56");
  // The % in front of a number too wide for its field must survive the change from point to comma.
  EXPECT_EQ(on.decimalText("%12345678.90"), "%12345678,90");

  // Starting from the switched-on copy makes each "nein" do real work; on a default object these
  // checks would pass even if nothing were read.
  Settings off = on;
  EXPECT_TRUE(off.read("# all off again\neingabe_ersetzen = nein\nbeenden_fragen = nein\nwaehrung = DM\n"
                       "dezimalkomma = nein\npostleitzahl = 4\n")
                  .empty());
  EXPECT_FALSE(off.replaceOnType());
  EXPECT_FALSE(off.askBeforeEnding());
  EXPECT_EQ(off.currency(), "DM");
  EXPECT_FALSE(off.decimalComma());
  EXPECT_EQ(off.postcodeDigits(), 4);
}

TEST(Settings, UnknownKeysAndBadValuesAreNamedAndChangeNothing) {
  Settings s;
  // Nine lines give seven problems: the beenden_fragen line is good, and the section heading
  // itself draws no message. The line without an equals sign is reported last although it is the
  // sixth in the text.
  const std::vector<std::string> problems = s.read(
      "farbe = blau\n"
      "dezimalkomma = vielleicht\n"
      "waehrung = Euro\n"
      "waehrung =\n"
      "postleitzahl = 6\n"
      "nur ein Wort\n"
      "beenden_fragen = ja\n"
      "[abschnitt]\n"
      "eingabe_ersetzen = ja\n");
  // The count has to hold before the entries are indexed, so a mismatch ends the test here.
  ASSERT_EQ(problems.size(), 7u);
  EXPECT_EQ(problems[0], "ZPA.INI: unbekannter Eintrag „farbe“ (übergangen)");
  EXPECT_EQ(problems[1], "ZPA.INI: „dezimalkomma = vielleicht“: erlaubt sind ja und nein (übergangen)");
  EXPECT_NE(problems[2].find("„waehrung = Euro“: erlaubt sind ein bis drei Zeichen"), std::string::npos);
  EXPECT_NE(problems[3].find("„waehrung = “"), std::string::npos);
  EXPECT_NE(problems[4].find("„postleitzahl = 6“: erlaubt sind 4 und 5"), std::string::npos);
  // The program knows no sections: a key under one is none of its keys.
  EXPECT_EQ(problems[5], "ZPA.INI: unbekannter Eintrag „abschnitt.eingabe_ersetzen“ (übergangen)");
  EXPECT_EQ(problems[6], "ZPA.INI: Zeile 6 hat nicht die Form „Name = Wert“ (übergangen)");
  EXPECT_FALSE(s.decimalComma());
  EXPECT_EQ(s.currency(), "DM");
  EXPECT_EQ(s.postcodeDigits(), 4);
  EXPECT_FALSE(s.replaceOnType());
  // A good line after a wrong one still counts.
  EXPECT_TRUE(s.askBeforeEnding());
}

class SettingsFileTest : public MachineTest {};

TEST_F(SettingsFileTest, TheNewUserFileSwitchesEveryDocumentedKeyOn) {
  // The name is written in small letters here and in capitals in the next test; the load must find
  // both.
  dir.write("zpa.ini", Settings::newUserFile());
  Settings s;
  EXPECT_TRUE(s.load(machine().disk).empty());
  EXPECT_TRUE(s.replaceOnType());
  EXPECT_TRUE(s.askBeforeEnding());
  EXPECT_EQ(s.currency(), "EUR");
  EXPECT_TRUE(s.decimalComma());
  EXPECT_EQ(s.postcodeDigits(), 5);
}

TEST_F(SettingsFileTest, AMissingFileIsNoProblemAnUnreadableOneIs) {
  Settings s;
  EXPECT_TRUE(s.load(machine().disk).empty());
  // These 71680 characters would form one harmless comment line, so only the size can be the
  // reason for the complaint.
  dir.write("ZPA.INI", std::string(70 * 1024, '#'));
  const auto problems = s.load(machine().disk);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("zu groß"), std::string::npos) << problems[0];
}

}  // namespace
}  // namespace zpa::test
