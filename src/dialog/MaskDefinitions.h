#pragma once
// Every stored mask and menu-bar definition, in the stored format:
// count, then four numbers per field or item.

#include <array>
#include <cstdint>

namespace zpa::masks {

// clang-format off
inline constexpr std::array<std::int16_t, 1 + 12 * 4> ADDRESS_FORM = {12,
   5, 28, 10,  0,   6, 28, 20,  0,   7, 28, 20,  8,   8, 28, 30,  0,
   9, 28, 30,  8,  10, 28,  2, 64,  11, 28,  4, 49,  12, 28, 24,  8,
  14, 28, 40,  0,  16, 28, 14,  0,  18, 28, 31,  0,  19, 28, 31,  0};

inline constexpr std::array<std::int16_t, 1 + 13 * 4> ARTICLE_FORM = {13,
   5, 28,  8,   8,   6, 28, 38,   8,   7, 28, 13,   0,   8, 28,  8, 521,
   9, 28,  8, 513,  11, 28, 29,   8,  12, 28,  9,   0,  13, 28, 15,   0,
  14, 28,  8, 513,  15, 28,  8, 513,  17, 28, 37,   0,  18, 28, 37,   0,
  19, 28, 37,   0};

inline constexpr std::array<std::int16_t, 1 + 3 * 4> ARTICLE_SELECTION_FORM = {3,
  18, 11,  8,   0,  18, 20, 38,   0,  18, 60,  8, 513};

inline constexpr std::array<std::int16_t, 1 + 2 * 4> TEXT_BLOCK_FORM = {2,
  14, 31,  5,  8,  18,  5, 72,  8};

inline constexpr std::array<std::int16_t, 1 + 6 * 4> CONFIGURATION_FORM = {6,
   4, 38,  8, 79,   5, 38,  8, 79,   6, 38,  8, 79,   7, 38,  2, 9,
   8, 38,  1, 11,   9, 38,  1, 1676};

inline constexpr std::array<std::int16_t, 1 + 3 * 4> DATA_FILE_MENU = {3,
  23, 12,  8, 0,  23, 22,  7, 0,  23, 31,  7, 0};

inline constexpr std::array<std::int16_t, 1 + 3 * 4> TEXT_BLOCK_MENU = {3,
  24, 12, 11, 0,  24, 26,  5, 0,  24, 34, 14, 0};

inline constexpr std::array<std::int16_t, 1 + 7 * 4> TEXT_MENU = {7,
  23, 12,  4, 0,  23, 18,  9, 0,  23, 28,  8, 0,  23, 37,  8, 0,
  23, 46,  7, 0,  23, 54, 13, 0,  23, 68,  7, 0};

inline constexpr std::array<std::int16_t, 1 + 3 * 4> TEXT_FILE_MENU = {3,
  24, 12,  5, 0,  24, 18,  9, 0,  24, 28,  8, 0};
// clang-format on

}  // namespace zpa::masks
