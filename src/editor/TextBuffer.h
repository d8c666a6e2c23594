#pragma once
// The text buffer: 69 lines of 160 bytes (character and attribute per cell,
// exactly the layout of a screen row) in the page-store block behind the seven
// pages. Lines 0-67 are the text, line 68 the one-line store of F5/F6.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "platform/Memory.h"
#include "platform/TextFormat.h"

namespace zpa {

// The F5/F6 store is the line after the text.
inline constexpr int LINE_STORE = TEXT_LINES;
inline constexpr std::uint8_t BLANK_ATTRIBUTE = 7;

class TextBuffer {
 public:
  explicit TextBuffer(Memory& memory) : memory_(memory) {}

  void setSegment(std::uint16_t segment) { segment_ = segment; }
  std::uint16_t segment() const { return segment_; }
  // Byte offset of line k (0-68) inside the segment.
  static constexpr std::uint16_t lineOffset(int line) {
    return static_cast<std::uint16_t>(SCREEN_ROW_BYTES * line);
  }

  std::uint8_t charAt(int line, int column) const {
    return memory_.byte(segment_, static_cast<std::uint16_t>(lineOffset(line) + 2 * (column - 1)));
  }
  void setChar(int line, int column, std::uint8_t ch) {
    memory_.setByte(segment_, static_cast<std::uint16_t>(lineOffset(line) + 2 * (column - 1)), ch);
  }
  // Fills a line with blanks (32, attribute 7).
  void blankLine(int line) {
    for (int c = 1; c <= TEXT_COLUMNS; ++c) {
      auto off = static_cast<std::uint16_t>(lineOffset(line) + 2 * (c - 1));
      memory_.setByte(segment_, off, 32);
      memory_.setByte(segment_, static_cast<std::uint16_t>(off + 1), BLANK_ATTRIBUTE);
    }
  }
  // The characters of a line with trailing blanks removed (as written to files).
  std::string lineText(int line) const {
    std::string text;
    for (int c = 1; c <= TEXT_COLUMNS; ++c) text.push_back(static_cast<char>(charAt(line, c)));
    return withoutTrailingBlanks(text);
  }
  // Puts characters into a line's cells from column 1, at most 80; cells not
  // reached keep what they hold.
  void setLineText(int line, std::string_view text) {
    for (std::size_t i = 0; i < text.size() && i < TEXT_COLUMNS; ++i)
      setChar(line, static_cast<int>(i) + 1, static_cast<std::uint8_t>(text[i]));
  }
  // The last text line (0-67) holding a non-blank character, or -1.
  int lastUsedLine() const {
    for (int k = TEXT_LINES - 1; k >= 0; --k)
      if (!lineText(k).empty()) return k;
    return -1;
  }

  // Copies line from over line to, characters and attributes (one block of 160 bytes).
  void copyLine(int from, int to) {
    memory_.farMove(segment_, lineOffset(from), segment_, lineOffset(to), SCREEN_ROW_BYTES);
  }

  Memory& memory() { return memory_; }

 private:
  Memory& memory_;
  std::uint16_t segment_ = 0;
};

}  // namespace zpa
