/*
 * Gives each known laptop model a number, its position in a constant table that pairs a ROM
 * identification with a name to show. The table is checked while compiling, so a malformed or
 * repeated entry stops the build. A model number leads through displayName to its name, and a
 * number outside the table gives blanks of the same width.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zpa::velutil {

struct ModelEntry {
  std::string_view romIdentification;  // 5 bytes at FE00:0000
  std::string_view displayName;        // 6 characters, blank-padded
};

constexpr std::size_t MODEL_COUNT = 8;
// Equal to MODEL_COUNT, one past the last index 7; a ninth model needs both raised.
constexpr int UNRECOGNISED_MODEL = 8;
constexpr std::size_t ROM_IDENTIFICATION_LENGTH = 5;

constexpr std::array<ModelEntry, MODEL_COUNT> MODEL_TABLE = {{
    {"VLR10", "VL-10 "},
    {"VLR12", "VL-12 "},
    {"VLR20", "VL-20 "},
    {"VLR3M", "VL-30M"},
    {"VLR40", "VL-40 "},
    {"VLR5Z", "VL-50Z"},
    {"VLR60", "VL-60 "},
    {"VLR7Z", "VL-70Z"},
}};

constexpr std::string_view UNRECOGNISED_NAME = "      ";

constexpr bool modelTableWellFormed() {
  for (std::size_t i = 0; i < MODEL_COUNT; ++i) {
    if (MODEL_TABLE[i].romIdentification.size() != ROM_IDENTIFICATION_LENGTH) return false;
    if (MODEL_TABLE[i].displayName.size() != UNRECOGNISED_NAME.size()) return false;
    // Looking only at earlier entries still compares each pair once.
    for (std::size_t j = 0; j < i; ++j) {
      if (MODEL_TABLE[i].romIdentification == MODEL_TABLE[j].romIdentification) return false;
    }
  }
  return true;
}
static_assert(modelTableWellFormed(), "distinct 5-byte identifications, 6-character names");

// 0..7 for a model of the table, UNRECOGNISED_MODEL otherwise.
constexpr std::string_view displayName(int modelIndex) {
  return modelIndex >= 0 && modelIndex < static_cast<int>(MODEL_COUNT)
             ? MODEL_TABLE[static_cast<std::size_t>(modelIndex)].displayName
             : UNRECOGNISED_NAME;
}

// Written to port 227 before a change of register 228 and to port 229 before one of 230.
constexpr unsigned char UNLOCK_BYTE = 0xA5;

}  // namespace zpa::velutil
