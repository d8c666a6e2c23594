/*
 * Renders the console as the text form that readSnapshot reads back when the attribute rows are
 * included; both sides must agree on the header wording and the row layout.
 */
#include "host/replay/Snapshot.h"

#include "codepage/Cp437.h"

namespace zpa::replay {

std::string snapshotText(const Console& console, int number, std::string_view label, bool attributes) {
  std::string text = "=== snap " + std::to_string(number);
  if (!label.empty()) {
    text += ' ';
    text += label;
  }
  text += " cursor " + std::to_string(console.cursorRow()) + "," + std::to_string(console.cursorColumn());
  text += console.cursorVisible() ? " visible" : " hidden";
  text +=
      " shape " + std::to_string(console.cursorStart()) + "-" + std::to_string(console.cursorEnd()) + "\n";
  std::string row;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    row.clear();
    // The row is gathered as code page 437 bytes and converted as a whole; its length in UTF-8 may
    // exceed 80 bytes.
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) row.push_back(static_cast<char>(console.charAt(r, c)));
    text += toUtf8(row);
    text += '\n';
  }
  if (attributes) {
    constexpr std::string_view HEX = "0123456789ABCDEF";
    text += "--- attrs\n";
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
      for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
        const std::uint8_t a = console.attrAt(r, c);
        // High half first: attribute 0x1F is written as "1F".
        text += HEX[a >> 4];
        text += HEX[a & 0x0F];
      }
      text += '\n';
    }
  }
  return text;
}

}  // namespace zpa::replay
