#include "daten/StandIn.h"

#include <array>
#include <cstdio>

#include "codepage/Cp437.h"

namespace zpa::daten {

namespace {

// What zpa-daten writes for a character without a CP437 code.
std::string standInOrQuestionMark(char32_t c) {
  // Tabs and line breaks inside a value become a blank.
  if (c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C) return " ";
  return standIn(c).value_or("?");
}

}  // namespace

Cp437Char toCp437Char(char32_t c) {
  // Control codes stand for the byte of that number, as a conversion with
  // iconv -f CP437 leaves them (U+0015 for the byte 21, which zPA shows as §).
  // Line ends, the tab and the end byte 26 are not characters of a line.
  if ((c >= 0x01 && c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0x1A) || c == 0x7F) {
    return {std::string(1, static_cast<char>(c)), true};
  }
  if (const auto byte = unicodeToCp437(c)) return {std::string(1, static_cast<char>(*byte)), true};
  return {standInOrQuestionMark(c), false};
}

std::string utf8(char32_t c) {
  std::string out;
  appendUtf8(out, c);
  return out;
}

std::string utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

std::string describeCharacters(std::u32string_view characters) {
  if (characters.size() == 1) return describeCharacter(characters.front());
  std::string codes;
  for (char32_t c : characters) {
    std::array<char, 16> code{};
    std::snprintf(code.data(), code.size(), "U+%04X", static_cast<unsigned>(c));
    codes += (codes.empty() ? "" : " ") + std::string(code.data());
  }
  const char32_t letter = characters.size() == 2 ? composedLetter(characters[0], characters[1]) : 0;
  return "„" + (letter != 0 ? utf8(letter) : utf8(characters)) + "“ (" + codes + ")";
}

std::string describeCharacter(char32_t c) {
  std::array<char, 16> code{};
  std::snprintf(code.data(), code.size(), "U+%04X", static_cast<unsigned>(c));
  // Control characters are shown by their code only.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029) return code.data();
  return "„" + utf8(c) + "“ (" + code.data() + ")";
}

}  // namespace zpa::daten
