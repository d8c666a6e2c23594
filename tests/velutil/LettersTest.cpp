// Which letters each model takes, and how letters combine into settings or conflicts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Utility.h"

namespace zpa::velutil {
namespace {

// Answers reads with fixed values and counts port writes and cursor changes, so that parse can
// assert that reading the command line leaves the machine alone.
class IdleHardware : public HardwareAccess {
 public:
  std::uint8_t readMemory(std::uint16_t, std::uint16_t) override { return 0; }
  std::uint8_t readPort(std::uint16_t) override { return 0xFF; }
  void writePort(std::uint16_t, std::uint8_t) override { ++writes; }
  std::uint8_t videoMode() override { return 3; }
  void setCursorShape(std::uint8_t, std::uint8_t) override { ++writes; }
  int writes = 0;
};

struct Parsed {
  bool accepted;
  std::string output;
  UtilitySettings settings;
};

// Each call builds its own Utility, so no letters carry over between cases. The model is set first
// because it decides which letters are accepted. A failed write check is non-fatal and still
// returns the result.
Parsed parse(int model, std::vector<std::string_view> parameters) {
  IdleHardware hardware;
  std::ostringstream out;
  Utility utility(hardware, out);
  utility.setModelIndex(model);
  const bool accepted = utility.parseCommandLine(parameters);
  EXPECT_EQ(hardware.writes, 0) << "parsing touched the hardware";
  return {accepted, out.str(), utility.settings()};
}

TEST(Letters, ValidLettersByModel) {
  // Columns follow the letters "EINHTSDMOBU"; rows are models 0 to 8.
  constexpr std::string_view LETTERS = "EINHTSDMOBU";
  // A y means accepted: row 0 takes E, I, S, D, B and U and refuses the rest. Row 3 takes all
  // eleven letters, which lets the tests of combinations and foreign characters rule out the model
  // as a cause.
  const std::array<std::string_view, 9> valid = {
      "yy...yy..yy",  // 0
      ".........yy",  // 1
      "..yyy....yy",  // 2
      "yyyyyyyyyyy",  // 3
      "yyyyy....yy",  // 4
      "yyyyy....yy",  // 5
      ".........yy",  // 6
      "yyyyy....yy",  // 7
      "yyyyy....yy",  // 8, unrecognised
  };
  for (int model = 0; model < 9; ++model) {
    for (std::size_t i = 0; i < LETTERS.size(); ++i) {
      for (char letter : {LETTERS[i], static_cast<char>(LETTERS[i] - 'A' + 'a')}) {
        const std::string typed(1, letter);
        const Parsed result = parse(model, {typed});
        EXPECT_EQ(result.accepted, valid[static_cast<std::size_t>(model)][i] == 'y')
            << "model " << model << " letter " << letter;
        if (!result.accepted) {
          // The message repeats the letter in the case it was typed, so a refused e must not come
          // back as E.
          EXPECT_TRUE(result.output.starts_with(typed + "  ist ein ungültiger Parameter.\n"))
              << result.output;
        }
      }
    }
  }
}

TEST(Letters, OtherCharactersAreRefusedAsTyped) {
  for (std::string_view typed : {"/", "-", "1", "X", "ü", "?"}) {
    const Parsed result = parse(3, {typed});
    EXPECT_FALSE(result.accepted);
    EXPECT_TRUE(result.output.starts_with(std::string(typed) + "  ist ein ungültiger Parameter.\nAufruf:"))
        << result.output;
  }
  // A control code or a broken byte must not split the line or reach the terminal raw.
  EXPECT_TRUE(parse(3, {"\x1b"}).output.starts_with("←  ist ein"));
  // The e is a valid letter, so the message names the line feed after it.
  EXPECT_TRUE(parse(3, {"e\n"}).output.starts_with("◙  ist ein"));
  EXPECT_TRUE(parse(3, {"\xFF"}).output.starts_with("\uFFFD  ist ein"));
}

TEST(Letters, CombinationsGiveSettingsOrTheGroupsConflict) {
  struct Case {
    std::vector<std::string_view> parameters;
    std::string conflict;  // empty when accepted
    // Compared only when conflict is empty. Members a row leaves out keep their defaults, so the
    // row for T also checks that the other four settings stay untouched.
    UtilitySettings settings;
  };
  // Order matters in the clock group: TN gives setting 1, but NT is a conflict. Repeating a letter
  // is accepted for N, E, S and O but not for T, B or U. Letters count the same whether joined or
  // spread over several parameters, and blanks are skipped.
  const std::vector<Case> cases = {
      {{"NN"}, "", {.clockSetting = 1}},
      {{"TN"}, "", {.clockSetting = 1}},
      {{"th"}, "", {.clockSetting = 2}},
      {{"T"}, "", {.clockSetting = 3}},
      {{"NH"}, "N und H", {}},
      {{"hn"}, "N und H", {}},
      {{"NT"}, "N,H und T", {}},
      {{"TT"}, "N,H und T", {}},
      {{"ht"}, "N,H und T", {}},
      {{"ee"}, "", {.monitorSetting = 2}},
      {{"E", "E"}, "", {.monitorSetting = 2}},
      {{"ie"}, "E und I", {}},
      {{"I", "E"}, "E und I", {}},
      {{"ss"}, "", {.characterSetSetting = 1}},
      {{"DS"}, "S und D", {}},
      {{"om"}, "M und O", {}},
      {{"OO"}, "", {.modemSetting = 2}},
      {{"bb"}, "B und U", {}},
      {{"uu"}, "B und U", {}},
      {{"U", "B"}, "B und U", {}},
      {{"e n", "D", "o", "U"}, "", {1, 2, 2, 2, 1}},
      {{" ", "i  h "}, "", {.clockSetting = 2, .monitorSetting = 1}},
  };
  for (const Case& c : cases) {
    std::string typed;
    // The bar marks where each parameter ends, so a failure tells ee| from E|E|.
    for (auto p : c.parameters) typed += std::string(p) + "|";
    const Parsed result = parse(3, c.parameters);
    if (c.conflict.empty()) {
      EXPECT_TRUE(result.accepted) << typed;
      EXPECT_EQ(result.output, "") << typed;
      EXPECT_EQ(result.settings.clockSetting, c.settings.clockSetting) << typed;
      EXPECT_EQ(result.settings.monitorSetting, c.settings.monitorSetting) << typed;
      EXPECT_EQ(result.settings.characterSetSetting, c.settings.characterSetSetting) << typed;
      EXPECT_EQ(result.settings.modemSetting, c.settings.modemSetting) << typed;
      EXPECT_EQ(result.settings.cursorSetting, c.settings.cursorSetting) << typed;
    } else {
      EXPECT_FALSE(result.accepted) << typed;
      // Compared in full, because a conflict prints no usage text after its line, unlike an
      // invalid letter.
      EXPECT_EQ(result.output, c.conflict + " sind inkompatible Parameter.\n") << typed;
    }
  }
}

// Letters are judged from left to right: bbx stops at the second b before x is reached, xbb at the
// x.
TEST(Letters, ConflictOrInvalidLetterStopsAtTheFirstFault) {
  EXPECT_EQ(parse(3, {"bbx"}).output, "B und U sind inkompatible Parameter.\n");
  EXPECT_TRUE(parse(3, {"xbb"}).output.starts_with("x  ist ein ungültiger Parameter.\n"));
}

TEST(Letters, NoParametersShowTheUsageAndGoOn) {
  // The list's element type is deduced from the first entry, so only that one has to spell it out.
  for (std::vector<std::string_view> none : {std::vector<std::string_view>{}, {""}, {" ", "  "}}) {
    const Parsed result = parse(2, none);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.output,
              "Aufruf: VELUTIL [ Parameter ]\n"
              "Gültige Parameter für den VL-20  sind:\n"
              "\n"
              "     N = Niedere Taktfrequenz     H = Hohe Taktfrequenz\n"
              "\n"
              "     B = Schreibmarkendarstellung BLOCK\n"
              "     U = Schreibmarkendarstellung UNTERSTRICH\n");
  }
}

}  // namespace
}  // namespace zpa::velutil
