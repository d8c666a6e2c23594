/*
 * Holds the constant tables that describe input forms and menu bars, with the flags words the
 * forms share. Mask::readMask turns a form's table into field descriptors, and the order of the
 * entries is the order in which the mask editor moves through them. The leading count and the
 * array size have to change together with the entries: surplus numbers do not compile, but absent
 * ones silently become zeros.
 */
#pragma once
// Every stored mask and menu-bar definition, in the stored format:
// count, then four numbers per field or item (a menu item's fourth is unused).

#include <array>
#include <cstdint>

#include "dialog/FieldInput.h"

namespace zpa::masks {

// The flags words of the form fields.
inline constexpr std::int16_t TEXT = fieldFlags(FREE_TEXT);
inline constexpr std::int16_t TEXT_REQUIRED = fieldFlags(FREE_TEXT, MANDATORY);
inline constexpr std::int16_t CAPITALS = fieldFlags(FREE_TEXT, UPPER_CASE);
inline constexpr std::int16_t ALL_DIGITS_AS_TYPED = fieldFlags(NUMBER, KEEP_AS_TYPED | FULL_FIELD);
// LAST_CELL_FREE is the sign bit, so this word is negative; fieldParameter masks that bit out and
// still yields 0.
inline constexpr std::int16_t FOUR_OR_FIVE_DIGITS =
    fieldFlags(NUMBER, KEEP_AS_TYPED | FULL_FIELD | LAST_CELL_FREE);
inline constexpr std::int16_t WHOLE_NUMBER_REQUIRED = fieldFlags(NUMBER, MANDATORY);
// Parameter 2 sits in the high byte: 1 + 2 * 256 = 513, from which fieldParameter gets 2 back.
inline constexpr std::int16_t MONEY = fieldFlags(NUMBER, 0, 2);
inline constexpr std::int16_t MONEY_REQUIRED = fieldFlags(NUMBER, MANDATORY, 2);
inline constexpr std::int16_t YES_NO_REQUIRED = fieldFlags(YES_NO, MANDATORY);
// 4 + 8 + 128 + 6 * 256 = 1676; the low three bits give back type 5, the high byte the parameter
// 6.
inline constexpr std::int16_t ONE_TO_SIX_REQUIRED = fieldFlags(DIGITS, MANDATORY | MIN_ONE, 6);
// FILE_NAME is stored as 7, the most that the three type bits can hold.
inline constexpr std::int16_t FILE_NAME_REQUIRED = fieldFlags(FILE_NAME, MANDATORY | UPPER_CASE);

// clang-format off
inline constexpr std::array<std::int16_t, 1 + 12 * 4> ADDRESS_FORM = {12,
   5, 28, 10, TEXT,                  6, 28, 20, TEXT,             7, 28, 20, TEXT_REQUIRED,
   8, 28, 30, TEXT,                  9, 28, 30, TEXT_REQUIRED,   10, 28,  2, CAPITALS,
  11, 28,  4, ALL_DIGITS_AS_TYPED,  12, 28, 24, TEXT_REQUIRED,   14, 28, 40, TEXT,
  16, 28, 14, TEXT,                 18, 28, 31, TEXT,            19, 28, 31, TEXT};

// The address form of a five-digit address file: postcode 5 wide (four digits
// are taken too, for Austria and Switzerland), town 23 wide.
inline constexpr std::array<std::int16_t, 1 + 12 * 4> FIVE_DIGIT_ADDRESS_FORM = {12,
   5, 28, 10, TEXT,                  6, 28, 20, TEXT,             7, 28, 20, TEXT_REQUIRED,
   8, 28, 30, TEXT,                  9, 28, 30, TEXT_REQUIRED,   10, 28,  2, CAPITALS,
  11, 28,  5, FOUR_OR_FIVE_DIGITS,  12, 28, 23, TEXT_REQUIRED,   14, 28, 40, TEXT,
  16, 28, 14, TEXT,                 18, 28, 31, TEXT,            19, 28, 31, TEXT};

// Rows 10 and 16 are left out, which sets the fields apart in three groups.
inline constexpr std::array<std::int16_t, 1 + 13 * 4> ARTICLE_FORM = {13,
   5, 28,  8, TEXT_REQUIRED,   6, 28, 38, TEXT_REQUIRED,   7, 28, 13, TEXT,
   8, 28,  8, MONEY_REQUIRED,  9, 28,  8, MONEY,          11, 28, 29, TEXT_REQUIRED,
  12, 28,  9, TEXT,           13, 28, 15, TEXT,           14, 28,  8, MONEY,
  15, 28,  8, MONEY,          17, 28, 37, TEXT,           18, 28, 37, TEXT,
  19, 28, 37, TEXT};

// Three fields side by side in row 18, at columns 11-18, 20-57 and 60-67. Their widths match the
// first, second and fourth fields of ARTICLE_FORM, but none is mandatory here.
inline constexpr std::array<std::int16_t, 1 + 3 * 4> ARTICLE_SELECTION_FORM = {3,
  18, 11,  8, TEXT,  18, 20, 38, TEXT,  18, 60,  8, MONEY};

// The second field runs from column 5 to column 76.
inline constexpr std::array<std::int16_t, 1 + 2 * 4> TEXT_BLOCK_FORM = {2,
  14, 31,  5, TEXT_REQUIRED,  18,  5, 72, TEXT_REQUIRED};

inline constexpr std::array<std::int16_t, 1 + 6 * 4> CONFIGURATION_FORM = {6,
   4, 38,  8, FILE_NAME_REQUIRED,     5, 38,  8, FILE_NAME_REQUIRED,   6, 38,  8, FILE_NAME_REQUIRED,
   7, 38,  2, WHOLE_NUMBER_REQUIRED,  8, 38,  1, YES_NO_REQUIRED,      9, 38,  1, ONE_TO_SIX_REQUIRED};

// The items take columns 12-19, 22-28 and 31-37; a menu item is row, column and width.
inline constexpr std::array<std::int16_t, 1 + 3 * 4> DATA_FILE_MENU = {3,
  23, 12,  8, 0,  23, 22,  7, 0,  23, 31,  7, 0};

inline constexpr std::array<std::int16_t, 1 + 3 * 4> TEXT_BLOCK_MENU = {3,
  24, 12, 11, 0,  24, 26,  5, 0,  24, 34, 14, 0};

// Seven items fill columns 12 to 74 with gaps of one or two cells, so a wider item means moving
// those to its right.
inline constexpr std::array<std::int16_t, 1 + 7 * 4> TEXT_MENU = {7,
  23, 12,  4, 0,  23, 18,  9, 0,  23, 28,  8, 0,  23, 37,  8, 0,
  23, 46,  7, 0,  23, 54, 13, 0,  23, 68,  7, 0};

inline constexpr std::array<std::int16_t, 1 + 3 * 4> TEXT_FILE_MENU = {3,
  24, 12,  5, 0,  24, 18,  9, 0,  24, 28,  8, 0};
// clang-format on

}  // namespace zpa::masks
