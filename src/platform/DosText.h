#pragma once
// DOS text files, as every file of the program that is read or written as text
// has them: each line ends with CR LF, and the byte 1Ah marks the end (a
// sequential read stops there).

#include <string_view>

namespace zpa {

inline constexpr std::string_view DOS_LINE_END = "\r\n";
inline constexpr char DOS_END_BYTE = '\x1a';

}  // namespace zpa
