#pragma once
// Small helpers for the code page 437 texts of fields, records and file names.

#include <cstdint>
#include <string>
#include <string_view>

namespace zpa {

// text without the blanks (code 32) at its end; other characters are kept.
std::string withoutTrailingBlanks(std::string_view text);

// A character DOS takes in a file name: A-Z, 0-9 and the sixteen special
// characters ! # $ % & ' ( ) - @ ^ _ ` { } ~. Lower-case letters, the point and
// the wildcards "?" and "*" are not among them.
bool isFileNameCharacter(std::uint8_t c);

}  // namespace zpa
