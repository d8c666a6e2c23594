#pragma once
// One-line menu bars: highlight by attribute bytes, choose with Enter.

#include <cstdint>
#include <functional>
#include <span>

#include "dialog/MessageLine.h"
#include "platform/Machine.h"

namespace zpa {

inline constexpr std::uint8_t MENU_HIGHLIGHT = 112;
inline constexpr std::uint8_t MENU_NORMAL = 7;

class MenuBar {
 public:
  MenuBar(Machine& pc, MessageLine& messages) : pc_(pc), messages_(messages) {}

  // Ctrl+F3..F10 on a seventh item calls this with the control string number 1-8
  // (the printer settings install sendPrinterCode here).
  void setPrinterCodeSender(std::function<void(int)> sender) { sendPrinterCode_ = std::move(sender); }

  // Returns the chosen item 1..n, or 0 for Esc. The chosen item stays highlighted.
  int selectMenuItem(std::span<const std::int16_t> definition);
  // Blanks columns 1-79 of rows 23-25 in the current colours.
  void clearBottomRows();

 private:
  Machine& pc_;
  MessageLine& messages_;
  std::function<void(int)> sendPrinterCode_;
};

}  // namespace zpa
