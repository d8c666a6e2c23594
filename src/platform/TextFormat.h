#pragma once
// The program's text and its files. A text has 68 lines of 80 characters; a
// line is as wide as a screen row, and in the text buffer it has a screen
// row's layout in video memory: 160 bytes, character and attribute per
// column. A text file (.TXT) is the ruler line, then the text lines without
// trailing blanks, each line ended by CR LF, and the end byte after the last;
// a ruler file (.TAB) is the ruler line and the end byte.

#include <optional>
#include <string_view>

#include "platform/DosText.h"

namespace zpa {

inline constexpr int TEXT_LINES = 68;
inline constexpr int TEXT_COLUMNS = 80;
inline constexpr int SCREEN_ROW_BYTES = 2 * TEXT_COLUMNS;

// The ruler's characters: fill, tab stop, "[" left of the left margin, "]"
// right of the right margin.
inline constexpr char RULER_FILL = static_cast<char>(249);
inline constexpr char TAB_MARK = 'T';
inline constexpr char LEFT_MARK = '[';
inline constexpr char RIGHT_MARK = ']';

// The byte after the last line of a text or ruler file, as a piece of text.
inline constexpr std::string_view TEXT_END_BYTE{&DOS_END_BYTE, 1};

// A file's first line as the text loader reads it, one data item (leading
// blanks skipped, ended by a comma): the ruler when that item holds three fill
// characters in a row, else nothing (the line is text).
std::optional<std::string_view> rulerOfFirstLine(std::string_view line);

}  // namespace zpa
