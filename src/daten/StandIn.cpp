#include "daten/StandIn.h"

#include <array>
#include <cstdio>

#include "codepage/Cp437.h"

namespace zpa::daten {

namespace {

// Plain letters for U+00C0-U+00FF and U+0100-U+017F where CP437 has no form;
// '?' where there is none. The two-letter ones are handled apart.
constexpr std::string_view LATIN_1 = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
constexpr std::string_view LATIN_EXTENDED_A =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??"
    "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(LATIN_1.size() == 64 && LATIN_EXTENDED_A.size() == 128);
// The accent each of those letters carries over its plain letter, by a sign of
// its shape: ` grave, ' acute, ^ circumflex, ~ tilde, - macron, u breve,
// . dot above, : diaeresis, o ring, " double acute, v caron, , cedilla,
// ; ogonek; a blank where the letter is no plain letter with one accent.
constexpr std::string_view LATIN_1_ACCENTS =
    "`'^~:o ,`'^:`'^: ~`'^~:  `'^:'  `'^~:o ,`'^:`'^: ~`'^~:  `'^:' :";
constexpr std::string_view LATIN_EXTENDED_A_ACCENTS =
    "--uu;;''^^..vvvv  --uu..;;vv^^uu..,,^^  ~~--uu;;.   ^^,, '',,vv    '',,vv   --uu\"\"  '',,vv''^^,,vv,,vv"
    "  ~~--uuoo\"\";;^^^^:''..vv ";
static_assert(LATIN_1_ACCENTS.size() == LATIN_1.size() &&
              LATIN_EXTENDED_A_ACCENTS.size() == LATIN_EXTENDED_A.size());

struct Mark {
  char32_t code;
  char sign;
};
constexpr std::array<Mark, 13> MARKS = {{{0x0300, '`'},
                                         {0x0301, '\''},
                                         {0x0302, '^'},
                                         {0x0303, '~'},
                                         {0x0304, '-'},
                                         {0x0306, 'u'},
                                         {0x0307, '.'},
                                         {0x0308, ':'},
                                         {0x030A, 'o'},
                                         {0x030B, '"'},
                                         {0x030C, 'v'},
                                         {0x0327, ','},
                                         {0x0328, ';'}}};

std::string standIn(char32_t c) {
  switch (c) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
    case 0x00B4:
      return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033:
      return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212:
      return "-";
    case 0x2026:
      return "...";
    case 0x20AC:
      return "EUR";
    case 0x00A9:
      return "(C)";
    case 0x00AE:
      return "(R)";
    case 0x2122:
      return "TM";
    case 0x0132:
      return "IJ";
    case 0x0133:
      return "ij";
    case 0x0152:
      return "OE";
    case 0x0153:
      return "oe";
    case 0x1E9E:
      return "SS";
    case 0x200B:
    case 0x200C:
    case 0x200D:
    case 0x2060:
      return "";  // invisible: nothing to write
    default:
      break;
  }
  // Tabs, line breaks inside a value and the other spaces become a blank.
  if (c == '\t' || c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || (c >= 0x2000 && c <= 0x200A) ||
      c == 0x202F || c == 0x205F || c == 0x3000 || c == 0x2028 || c == 0x2029) {
    return " ";
  }
  if (c >= 0xC0 && c < 0x100 && LATIN_1[c - 0xC0] != '?') return std::string(1, LATIN_1[c - 0xC0]);
  if (c >= 0x100 && c < 0x180 && LATIN_EXTENDED_A[c - 0x100] != '?') {
    return std::string(1, LATIN_EXTENDED_A[c - 0x100]);
  }
  return "?";
}

}  // namespace

bool isCombiningMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

char32_t composedLetter(char32_t base, char32_t mark) {
  if (!((base >= 'A' && base <= 'Z') || (base >= 'a' && base <= 'z'))) return 0;
  char sign = 0;
  for (const Mark& m : MARKS) {
    if (m.code == mark) sign = m.sign;
  }
  if (sign == 0) return 0;
  for (std::size_t i = 0; i < LATIN_1.size(); ++i) {
    if (LATIN_1[i] == static_cast<char>(base) && LATIN_1_ACCENTS[i] == sign)
      return 0xC0 + static_cast<char32_t>(i);
  }
  for (std::size_t i = 0; i < LATIN_EXTENDED_A.size(); ++i) {
    if (LATIN_EXTENDED_A[i] == static_cast<char>(base) && LATIN_EXTENDED_A_ACCENTS[i] == sign) {
      return 0x100 + static_cast<char32_t>(i);
    }
  }
  return 0;
}

Cp437Char toCp437Char(char32_t c) {
  // Control codes stand for the byte of that number, as a conversion with
  // iconv -f CP437 leaves them (U+0015 for the byte 21, which zPA shows as §).
  // Line ends, the tab and the end byte 26 are not characters of a line.
  if ((c >= 0x01 && c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != 0x1A) || c == 0x7F) {
    return {std::string(1, static_cast<char>(c)), true};
  }
  if (const auto byte = unicodeToCp437(c)) return {std::string(1, static_cast<char>(*byte)), true};
  return {standIn(c), false};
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
