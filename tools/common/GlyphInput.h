#pragma once
// How the build tools read the UTF-8 of the screen designs and the demo data into
// code page 437: by the one table of codepage/Cp437.h, with a few look-alikes
// an editor may have typed instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zpa::tools {

// The CP437 byte that shows a code point. Besides the glyph of each byte a few
// look-alikes are accepted ("β" for "ß", "μ" for "µ", "Ω" for the ohm sign).
// Control characters have no byte: a design shows glyphs only.
std::optional<std::uint8_t> cp437OfGlyph(char32_t codePoint);

// Decodes UTF-8; nothing when the text is not valid UTF-8 (overlong forms and
// surrogates included).
std::optional<std::u32string> decodeUtf8(std::string_view utf8);

// UTF-8 to CP437; nothing when the text is not valid UTF-8 or has a character
// without a CP437 glyph.
std::optional<std::string> utf8ToCp437(std::string_view utf8);

}  // namespace zpa::tools
