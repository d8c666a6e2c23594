/*
 * Turns UTF-8 into code page 437 bytes by decoding the text to code points and looking each one up
 * in the shared table, then among three look-alikes. One failure makes the whole conversion return
 * nothing, while empty input gives an empty string.
 */
#include "GlyphInput.h"

#include <array>
#include <utility>

#include "codepage/Cp437.h"

namespace zpa::tools {
namespace {

constexpr std::array<std::pair<char32_t, std::uint8_t>, 3> LOOK_ALIKES = {{
    {U'\u03B2', 0xE1},
    {U'\u03BC', 0xE6},
    {U'\u2126', 0xEA},
}};

}  // namespace

std::optional<std::uint8_t> cp437OfGlyph(char32_t codePoint) {
  if (const auto byte = unicodeToCp437(codePoint)) return byte;
  for (const auto& [lookAlike, byte] : LOOK_ALIKES) {
    if (lookAlike == codePoint) return byte;
  }
  return std::nullopt;
}

std::optional<std::u32string> decodeUtf8(std::string_view utf8) {
  std::u32string result;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t codePoint = 0;
    // Without the qualifier the function defined here would hide the outer decoder. The loop
    // relies on that call to move i forward.
    if (!zpa::decodeUtf8(utf8, i, codePoint)) return std::nullopt;
    result.push_back(codePoint);
  }
  return result;
}

std::optional<std::string> utf8ToCp437(std::string_view utf8) {
  const auto codePoints = decodeUtf8(utf8);
  if (!codePoints) return std::nullopt;
  std::string result;
  result.reserve(codePoints->size());
  for (const char32_t codePoint : *codePoints) {
    const auto byte = cp437OfGlyph(codePoint);
    if (!byte) return std::nullopt;
    result.push_back(static_cast<char>(*byte));
  }
  return result;
}

}  // namespace zpa::tools
