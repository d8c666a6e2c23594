#pragma once
// The bytes of a text file (.TXT) from the text buffer: the ruler line, then
// text lines 0 .. the last non-blank one, as platform/TextFormat.h lays them
// out. The printout sends the same text lines.

#include <functional>
#include <string>
#include <string_view>

#include "editor/TextBuffer.h"
#include "platform/TextFormat.h"

namespace zpa {

// The ruler as a file's first line, CR LF included.
std::string rulerLine(std::string_view ruler);

// Hands put the text lines one by one, CR LF included; stops early when put
// returns false.
void forEachTextLine(const TextBuffer& buffer, const std::function<bool(std::string_view)>& put);

// The whole file in one piece, for a save that must not ask or show anything
// (the emergency save) and to tell whether the text has changed.
std::string textFileBytes(const TextBuffer& buffer, std::string_view ruler);

}  // namespace zpa
