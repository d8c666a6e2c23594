/*
 * Checks two text helpers against exact character codes: the removal of blanks at the end of a
 * text, and the test for characters allowed in file names.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Text.h"

namespace zpa {
namespace {

using namespace std::string_literals;

TEST(Text, WithoutTrailingBlanksRemovesOnlyBlanksAtTheEnd) {
  struct Case {
    std::string text;
    std::string result;
  };
  // The s suffix keeps the text behind \0, which a plain literal would lose. \xE1 and the e are
  // separate literals because e is a hex digit and would join the escape.
  for (const Case& c : {
           Case{"", ""}, Case{"   ", ""}, Case{"Meier", "Meier"}, Case{"Meier   ", "Meier"},
           Case{"  Hans Meier  ", "  Hans Meier"}, Case{"Tab\t", "Tab\t"}, Case{"Null\0 "s, "Null\0"s},
           Case{"Stra\xE1"
                "e ",
                "Stra\xE1"
                "e"},               // a CP437 letter stays
           Case{" \xFF", " \xFF"},  // code 255 is no blank
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(withoutTrailingBlanks(c.text), c.result);
  }
}

TEST(Text, FileNameCharactersAreCapitalsDigitsAndTheSixteenSpecials) {
  const std::string accepted = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~";
  for (char c : accepted) EXPECT_TRUE(isFileNameCharacter(static_cast<std::uint8_t>(c))) << c;
  for (char c : "az.?* \"+,/:;<=>[]|\\\x7F\x8E\x99\xFF"s)
    EXPECT_FALSE(isFileNameCharacter(static_cast<std::uint8_t>(c)))
        << static_cast<int>(static_cast<std::uint8_t>(c));
  // Nothing outside the list: a character taken by mistake shows up here.
  int taken = 0;
  for (int code = 0; code < 256; ++code)
    taken += isFileNameCharacter(static_cast<std::uint8_t>(code)) ? 1 : 0;
  // 26 letters, 10 digits and 16 specials make 52. As each was accepted above, an equal count
  // proves that no other code is, provided the list has no duplicates.
  EXPECT_EQ(taken, static_cast<int>(accepted.size()));
}

}  // namespace
}  // namespace zpa
