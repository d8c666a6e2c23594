#pragma once
// UTF-8, the text of the world outside the PC: one code point at a time.

#include <cstddef>
#include <string>
#include <string_view>

namespace zpa {

// Appends the UTF-8 bytes of a code point.
void appendUtf8(std::string& out, char32_t codePoint);

// Decodes one UTF-8 character at position and moves position past it; false
// (position unchanged) for a malformed, overlong or surrogate sequence.
bool decodeUtf8(std::string_view utf8, std::size_t& position, char32_t& codePoint);

}  // namespace zpa
