/*
 * Builds the file's bytes in memory; textFileBytes collects the lines through forEachTextLine with
 * a callback that never stops it early.
 */
#include "editor/TextFileFormat.h"

namespace zpa {

std::string rulerLine(std::string_view ruler) {
  std::string line(ruler);
  line += DOS_LINE_END;
  return line;
}

void forEachTextLine(const TextBuffer& buffer, const std::function<bool(std::string_view)>& put) {
  // A blank buffer gives -1, so put is never called; blank lines between used ones become bare
  // line ends.
  for (int line = 0, last = buffer.lastUsedLine(); line <= last; ++line) {
    std::string text = buffer.lineText(line);
    text += DOS_LINE_END;
    if (!put(text)) return;
  }
}

std::string textFileBytes(const TextBuffer& buffer, std::string_view ruler) {
  std::string bytes = rulerLine(ruler);
  forEachTextLine(buffer, [&](std::string_view line) {
    bytes += line;
    return true;
  });
  bytes += TEXT_END_BYTE;
  return bytes;
}

}  // namespace zpa
