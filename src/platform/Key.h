#pragma once
// A key as DOS delivers it: one character code 1-255, or code 0 followed by a scan code.

#include <cstdint>

namespace zpa {

struct Key {
  std::uint8_t code = 0;  // character code; 0 for an extended key
  std::uint8_t scan = 0;  // scan code of an extended key, 0 otherwise

  static constexpr Key character(std::uint8_t c) { return Key{c, 0}; }
  static constexpr Key extended(std::uint8_t s) { return Key{0, s}; }
  constexpr bool isExtended() const { return code == 0; }
  friend constexpr bool operator==(Key, Key) = default;
};

// Character codes and scan codes the program reacts to.
namespace keys {
inline constexpr std::uint8_t BACKSPACE = 8;
inline constexpr std::uint8_t TAB = 9;
inline constexpr std::uint8_t ENTER = 13;
inline constexpr std::uint8_t ESC = 27;
inline constexpr std::uint8_t SPACE = 32;

inline constexpr std::uint8_t SCAN_SHIFT_TAB = 15;
inline constexpr std::uint8_t SCAN_F1 = 59;  // F1..F10 = 59..68
inline constexpr std::uint8_t SCAN_HOME = 71;
inline constexpr std::uint8_t SCAN_UP = 72;
inline constexpr std::uint8_t SCAN_PGUP = 73;
inline constexpr std::uint8_t SCAN_LEFT = 75;
inline constexpr std::uint8_t SCAN_CENTER = 76;
inline constexpr std::uint8_t SCAN_RIGHT = 77;
inline constexpr std::uint8_t SCAN_END = 79;
inline constexpr std::uint8_t SCAN_DOWN = 80;
inline constexpr std::uint8_t SCAN_PGDN = 81;
inline constexpr std::uint8_t SCAN_INS = 82;
inline constexpr std::uint8_t SCAN_DEL = 83;
inline constexpr std::uint8_t SCAN_SHIFT_F1 = 84;  // Shift+F1..F10 = 84..93
inline constexpr std::uint8_t SCAN_CTRL_F1 = 94;   // Ctrl+F1..F10 = 94..103
inline constexpr std::uint8_t SCAN_ALT_F1 = 104;   // Alt+F1..F10 = 104..113
inline constexpr std::uint8_t SCAN_CTRL_LEFT = 115;
inline constexpr std::uint8_t SCAN_CTRL_RIGHT = 116;
inline constexpr std::uint8_t SCAN_CTRL_END = 117;
inline constexpr std::uint8_t SCAN_CTRL_PGDN = 118;
inline constexpr std::uint8_t SCAN_CTRL_HOME = 119;
inline constexpr std::uint8_t SCAN_CTRL_PGUP = 132;

// Alt+letter scan codes follow the keyboard rows, not the alphabet.
constexpr std::uint8_t altLetterScan(char letter) {
  constexpr std::uint8_t table[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  return (up >= 'A' && up <= 'Z') ? table[up - 'A'] : 0;
}
}  // namespace keys

}  // namespace zpa
