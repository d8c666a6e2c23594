#pragma once
// The bytes of a text file (.TXT): the ruler as the first line, then the text
// lines 0 .. the last non-blank one without trailing blanks, each line ended
// by CR LF, and the end byte 1Ah after the last. The printout sends the same
// text lines, and a ruler file (.TAB) is the ruler line and the end byte.

#include <functional>
#include <string>
#include <string_view>

#include "editor/TextBuffer.h"
#include "platform/DosText.h"

namespace zpa {

// The byte after the last line of a text or ruler file.
inline constexpr std::string_view TEXT_END_BYTE{&DOS_END_BYTE, 1};

// The ruler as a file's first line, CR LF included.
std::string rulerLine(std::string_view ruler);

// Hands put the text lines one by one, CR LF included; stops early when put
// returns false.
void forEachTextLine(const TextBuffer& buffer, const std::function<bool(std::string_view)>& put);

// The whole file in one piece, for a save that must not ask or show anything
// (the emergency save) and to tell whether the text has changed.
std::string textFileBytes(const TextBuffer& buffer, std::string_view ruler);

}  // namespace zpa
