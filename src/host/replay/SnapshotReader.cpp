/*
 * Reads snapshot text back into ScreenCells: it splits the text into lines, finds the first header
 * and then checks the cursor state, the character rows, the marker and the attribute rows in that
 * order. The first mismatch ends the reading with a message naming the line, and cells is set only
 * when everything has been read.
 */
#include "host/replay/SnapshotReader.h"

#include <charconv>
#include <vector>

#include "codepage/Cp437.h"

namespace zpa::replay {

namespace {

// The whole text must be one number. Empty text is refused too, as from_chars finds no digits in
// it.
std::optional<int> number(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Takes both letter cases; -1 marks any other character.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The header's tail: "cursor R,C visible|hidden shape A-B". The label before
// it may hold any words, so the tail is found from the end.
bool readCursor(std::string_view header, ScreenCells& cells) {
  const auto at = header.rfind(" cursor ");
  if (at == std::string_view::npos) return false;
  std::string_view rest = header.substr(at + 8);
  const auto comma = rest.find(',');
  const auto space = rest.find(' ');
  // The comma must come before the first space, otherwise the length computed for the column below
  // would wrap around.
  if (comma == std::string_view::npos || space == std::string_view::npos || comma > space) return false;
  const auto row = number(rest.substr(0, comma));
  const auto column = number(rest.substr(comma + 1, space - comma - 1));
  rest.remove_prefix(space + 1);
  bool visible = false;
  if (rest.starts_with("visible shape ")) {
    visible = true;
    rest.remove_prefix(14);
  } else if (rest.starts_with("hidden shape ")) {
    rest.remove_prefix(13);
  } else {
    return false;
  }
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos) return false;
  const auto start = number(rest.substr(0, dash));
  const auto end = number(rest.substr(dash + 1));
  // The cells are touched only after all four numbers are known, so a bad header changes nothing
  // in them.
  if (!row || !column || !start || !end) return false;
  cells.cursorRow = *row;
  cells.cursorColumn = *column;
  cells.cursorVisible = visible;
  cells.cursorStart = *start;
  cells.cursorEnd = *end;
  return true;
}

}  // namespace

SnapshotRead readSnapshot(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    // For a last line without a line end, end is npos and substr takes the rest. A final line end
    // adds no empty line.
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  SnapshotRead result;
  // Lines are counted from 0 here and from 1 in the message.
  auto refuse = [&result](std::size_t line, std::string message) {
    result.error = "line " + std::to_string(line + 1) + ": " + std::move(message);
    return result;
  };

  std::size_t first = 0;
  while (first < lines.size() && !lines[first].starts_with("=== snap ")) ++first;
  if (first == lines.size()) {
    result.error = "no snapshot (a line \"=== snap ...\") found";
    return result;
  }
  ScreenCells cells;
  if (!readCursor(lines[first], cells)) return refuse(first, "the snapshot's header has no cursor state");

  constexpr std::size_t ROWS = SCREEN_ROWS;
  constexpr std::size_t COLUMNS = SCREEN_COLUMNS;
  // The last line needed is first + 51: 25 rows, the marker and 25 attribute rows. With the header
  // at index 0 there must be 52 lines. This check lets the loops below index lines freely.
  if (first + 2 * ROWS + 1 >= lines.size()) {
    return refuse(first,
                  "the snapshot is cut short (25 rows, \"--- attrs\" and 25 attribute rows needed; "
                  "write it with --attrs)");
  }
  for (std::size_t r = 0; r < ROWS; ++r) {
    const std::size_t line = first + 1 + r;
    const auto row = fromUtf8(lines[line]);
    // The length is tested after conversion, as one character may take several bytes in UTF-8.
    if (!row || row->size() != COLUMNS)
      return refuse(line, "a screen row must be 80 characters of code page 437");
    for (std::size_t c = 0; c < COLUMNS; ++c)
      cells.characters[r * COLUMNS + c] = static_cast<std::uint8_t>((*row)[c]);
  }
  const std::size_t marker = first + 1 + ROWS;
  if (lines[marker] != "--- attrs")
    return refuse(marker, "\"--- attrs\" expected after the 25 rows (write the snapshot with --attrs)");
  for (std::size_t r = 0; r < ROWS; ++r) {
    const std::size_t line = marker + 1 + r;
    const std::string_view hex = lines[line];
    if (hex.size() != 2 * COLUMNS) return refuse(line, "an attribute row must be 160 hex digits");
    for (std::size_t c = 0; c < COLUMNS; ++c) {
      const int high = hexDigit(hex[2 * c]);
      const int low = hexDigit(hex[2 * c + 1]);
      if (high < 0 || low < 0) return refuse(line, "an attribute row must be 160 hex digits");
      // "1F" gives 1 * 16 + 15 = 31.
      cells.attributes[r * COLUMNS + c] = static_cast<std::uint8_t>(high * 16 + low);
    }
  }
  result.cells = cells;
  return result;
}

}  // namespace zpa::replay
