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
inline constexpr std::uint8_t SCAN_F1 = 59;
inline constexpr std::uint8_t SCAN_F2 = 60;
inline constexpr std::uint8_t SCAN_F3 = 61;
inline constexpr std::uint8_t SCAN_F4 = 62;
inline constexpr std::uint8_t SCAN_F5 = 63;
inline constexpr std::uint8_t SCAN_F6 = 64;
inline constexpr std::uint8_t SCAN_F7 = 65;
inline constexpr std::uint8_t SCAN_F8 = 66;
inline constexpr std::uint8_t SCAN_F9 = 67;
inline constexpr std::uint8_t SCAN_F10 = 68;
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
inline constexpr std::uint8_t SCAN_SHIFT_F1 = 84;
inline constexpr std::uint8_t SCAN_SHIFT_F2 = 85;
inline constexpr std::uint8_t SCAN_SHIFT_F3 = 86;
inline constexpr std::uint8_t SCAN_SHIFT_F4 = 87;
inline constexpr std::uint8_t SCAN_SHIFT_F5 = 88;
inline constexpr std::uint8_t SCAN_SHIFT_F6 = 89;
inline constexpr std::uint8_t SCAN_SHIFT_F7 = 90;
inline constexpr std::uint8_t SCAN_SHIFT_F8 = 91;
inline constexpr std::uint8_t SCAN_SHIFT_F9 = 92;
inline constexpr std::uint8_t SCAN_SHIFT_F10 = 93;
inline constexpr std::uint8_t SCAN_CTRL_F1 = 94;
inline constexpr std::uint8_t SCAN_CTRL_F2 = 95;
inline constexpr std::uint8_t SCAN_CTRL_F3 = 96;
inline constexpr std::uint8_t SCAN_CTRL_F4 = 97;
inline constexpr std::uint8_t SCAN_CTRL_F5 = 98;
inline constexpr std::uint8_t SCAN_CTRL_F6 = 99;
inline constexpr std::uint8_t SCAN_CTRL_F7 = 100;
inline constexpr std::uint8_t SCAN_CTRL_F8 = 101;
inline constexpr std::uint8_t SCAN_CTRL_F9 = 102;
inline constexpr std::uint8_t SCAN_CTRL_F10 = 103;
inline constexpr std::uint8_t SCAN_ALT_F1 = 104;
inline constexpr std::uint8_t SCAN_ALT_F2 = 105;
inline constexpr std::uint8_t SCAN_ALT_F3 = 106;
inline constexpr std::uint8_t SCAN_ALT_F4 = 107;
inline constexpr std::uint8_t SCAN_ALT_F5 = 108;
inline constexpr std::uint8_t SCAN_ALT_F6 = 109;
inline constexpr std::uint8_t SCAN_ALT_F7 = 110;
inline constexpr std::uint8_t SCAN_ALT_F8 = 111;
inline constexpr std::uint8_t SCAN_ALT_F9 = 112;
inline constexpr std::uint8_t SCAN_ALT_F10 = 113;
inline constexpr std::uint8_t SCAN_CTRL_LEFT = 115;
inline constexpr std::uint8_t SCAN_CTRL_RIGHT = 116;
inline constexpr std::uint8_t SCAN_CTRL_END = 117;
inline constexpr std::uint8_t SCAN_CTRL_PGDN = 118;
inline constexpr std::uint8_t SCAN_CTRL_HOME = 119;
// Alt with a digit of the top row, then Alt+- and Alt+=.
inline constexpr std::uint8_t SCAN_ALT_1 = 120;
inline constexpr std::uint8_t SCAN_ALT_2 = 121;
inline constexpr std::uint8_t SCAN_ALT_3 = 122;
inline constexpr std::uint8_t SCAN_ALT_4 = 123;
inline constexpr std::uint8_t SCAN_ALT_5 = 124;
inline constexpr std::uint8_t SCAN_ALT_6 = 125;
inline constexpr std::uint8_t SCAN_ALT_7 = 126;
inline constexpr std::uint8_t SCAN_ALT_8 = 127;
inline constexpr std::uint8_t SCAN_ALT_9 = 128;
inline constexpr std::uint8_t SCAN_ALT_0 = 129;
inline constexpr std::uint8_t SCAN_ALT_MINUS = 130;
inline constexpr std::uint8_t SCAN_ALT_EQUALS = 131;
inline constexpr std::uint8_t SCAN_CTRL_PGUP = 132;
// F11 and F12 came with the 101-key keyboard and do not follow F10.
inline constexpr std::uint8_t SCAN_F11 = 133;
inline constexpr std::uint8_t SCAN_F12 = 134;
inline constexpr std::uint8_t SCAN_SHIFT_F11 = 135;
inline constexpr std::uint8_t SCAN_SHIFT_F12 = 136;
inline constexpr std::uint8_t SCAN_CTRL_F11 = 137;
inline constexpr std::uint8_t SCAN_CTRL_F12 = 138;
inline constexpr std::uint8_t SCAN_ALT_F11 = 139;
inline constexpr std::uint8_t SCAN_ALT_F12 = 140;

// F1..F10 with one modifier lie in rows of ten: the scan code of function key number (1-10)
// in the row that starts at first (SCAN_F1, SCAN_SHIFT_F1, SCAN_CTRL_F1 or SCAN_ALT_F1).
constexpr std::uint8_t functionKeyScan(std::uint8_t first, int number) {
  return static_cast<std::uint8_t>(first + number - 1);
}
// The number 1-10 of scan in the row of ten that starts at first; 0 when scan lies outside it.
constexpr int functionKeyNumber(std::uint8_t first, std::uint8_t scan) {
  return scan >= first && scan < first + 10 ? scan - first + 1 : 0;
}

// Alt+letter scan codes follow the keyboard rows, not the alphabet.
constexpr std::uint8_t altLetterScan(char letter) {
  constexpr std::uint8_t table[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  return (up >= 'A' && up <= 'Z') ? table[up - 'A'] : 0;
}
}  // namespace keys

}  // namespace zpa
