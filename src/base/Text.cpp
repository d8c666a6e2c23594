/*
 * Trims blank-padded text and tests single file name bytes, keeping no state.
 */
#include "base/Text.h"

namespace zpa {

std::string withoutTrailingBlanks(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  // Text of blanks alone, like empty text, gives an empty string.
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

bool isFileNameCharacter(std::uint8_t c) {
  constexpr std::string_view SPECIAL = "!#$%&'()-@^_`{}~";
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         SPECIAL.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace zpa
