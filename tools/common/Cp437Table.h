#pragma once
// The build tools' own code page 437 table: the tools run on the build machine
// and link nothing of the office program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zpa::tools {

// The glyph a CP437 byte shows on the screen (1-31 are the graphic symbols,
// 21 is "§"; 0 is shown as a blank).
char32_t glyphOfCp437(std::uint8_t byte);

// The CP437 byte that shows a code point. Besides the glyph of each byte a few
// look-alikes are accepted ("β" for "ß", "μ" for "µ", "Ω" for the ohm sign).
std::optional<std::uint8_t> cp437OfGlyph(char32_t codePoint);

// Decodes UTF-8; nothing when the text is not valid UTF-8 (overlong forms and
// surrogates included).
std::optional<std::u32string> decodeUtf8(std::string_view utf8);

// UTF-8 to CP437; nothing when the text is not valid UTF-8 or has a character
// without a CP437 glyph.
std::optional<std::string> utf8ToCp437(std::string_view utf8);

}  // namespace zpa::tools
