/*
 * Lets the user choose one item of a menu bar by recolouring its cells in video memory, without
 * writing any characters. The caller's numbers are first turned into byte ranges; a key loop then
 * moves the highlight until Enter or Esc ends it. A message still standing on the message line is
 * cleared by the next key other than Esc.
 */
#include "dialog/MenuBar.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/Key.h"

namespace zpa {

namespace {

constexpr int MAX_MENU_ITEMS = 10;
constexpr int PRINTER_ITEM = 7;

// Offsets of an item's first and last attribute byte in the 4000-byte screen.
struct ItemCells {
  int first = 1;
  int last = 1;
};

}  // namespace

int MenuBar::selectMenuItem(std::span<const std::int16_t> definition) {
  std::array<ItemCells, MAX_MENU_ITEMS + 1> items{};
  int count = 0;
  if (!definition.empty()) {
    // After the count come four numbers per item: row, column, width and one that is not read
    // here. Only complete groups count, so 9 numbers allow at most 2 items, whatever the first one
    // says.
    const auto available = static_cast<int>((definition.size() - 1) / 4);
    count = std::clamp<int>(definition[0], 0, std::min(MAX_MENU_ITEMS, available));
  }
  for (int i = 1; i <= count; ++i) {
    const auto at = 1 + 4 * static_cast<std::size_t>(i - 1);
    const int row = std::clamp<int>(definition[at], 1, SCREEN_ROWS);
    const int column = std::clamp<int>(definition[at + 1], 1, SCREEN_COLUMNS);
    const int width = std::max<int>(definition[at + 2], 1);
    ItemCells& item = items[static_cast<std::size_t>(i)];
    // Attribute bytes lie two apart, so an item of width 3 that starts at offset 1 ends at offset
    // 5.
    item.first = Console::cellOffset(row, column) + 1;  // the attribute byte
    // An item never reaches past the end of the screen.
    item.last = std::min(item.first + 2 * (width - 1), 2 * SCREEN_ROWS * SCREEN_COLUMNS - 1);
  }
  if (count == 0) return 0;

  Console& console = pc_.console;
  const std::uint16_t segment = console.videoSegment();
  const auto paint = [&](int item, std::uint8_t attribute) {
    const ItemCells& cells = items[static_cast<std::size_t>(item)];
    for (int offset = cells.first; offset <= cells.last; offset += 2) {
      pc_.memory.setByte(segment, static_cast<std::uint16_t>(offset), attribute);
    }
  };

  int current = 1;
  for (;;) {
    console.showCursor(false);
    paint(current, MENU_HIGHLIGHT);
    int move = 0;  // -1 left, +1 right, 0 stay (keypad centre)
    bool moved = false;
    while (!moved) {
      const Key key = pc_.keyboard.wait();
      if (!key.isExtended() && key.code == keys::ESC) return 0;
      // The menu keeps the cursor hidden, so clearMessage must not show it again; afterwards the
      // flag goes back to 1.
      if (messages_.messageShown == 1) {
        messages_.messageRestoreCursor = 0;
        messages_.clearMessage();
        messages_.messageRestoreCursor = 1;
      }
      if (!key.isExtended()) {
        switch (key.code) {
          case keys::ENTER:
            return current;
          case keys::SPACE:
          case keys::TAB:
            move = 1;
            moved = true;
            break;
          case keys::BACKSPACE:
            move = -1;
            moved = true;
            break;
          default:
            break;
        }
        continue;
      }
      const std::uint8_t scan = key.scan;
      if (scan >= keys::SCAN_CTRL_F3 && scan <= keys::SCAN_CTRL_F10) {
        // Ctrl+F3 sends the first control string, Ctrl+F10 the eighth.
        if (current == PRINTER_ITEM && sendPrinterCode_) sendPrinterCode_(scan - keys::SCAN_CTRL_F3 + 1);
      } else if (scan == keys::SCAN_SHIFT_TAB || scan == keys::SCAN_LEFT) {
        move = -1;
        moved = true;
      } else if (scan == keys::SCAN_RIGHT) {
        move = 1;
        moved = true;
      } else if (scan == keys::SCAN_CENTER) {
        // Ends the inner loop without a step: the same item is painted normal and then highlighted
        // again.
        move = 0;
        moved = true;
      }
    }
    paint(current, MENU_NORMAL);
    current += move;
    // The bar wraps round: with 4 items, right from 4 gives 5 and so 1, left from 1 gives 0 and so
    // 4.
    if (current < 1) current = count;
    if (current > count) current = 1;
  }
}

void MenuBar::clearBottomRows() {
  Console& console = pc_.console;
  for (int row = 23; row <= 25; ++row) {
    console.locate(row, 1);
    console.print(std::string(79, ' '));
  }
}

}  // namespace zpa
