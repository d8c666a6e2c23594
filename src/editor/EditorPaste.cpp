// Pasted text into the editor: inserted at the cursor, the rest of the line
// after it, broken at the margins onto new lines; refused whole when the text
// would run past its last line.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/Messages.h"
#include "codepage/Cp437.h"
#include "editor/Editor.h"

namespace zpa {

namespace {

constexpr char LINE_END = '\n';

// One line of the laid-out text: its characters from column 1, and which
// characters of its paragraph it holds (from, to) starting at column start.
struct LaidLine {
  std::string cells;
  int paragraph = 0;
  std::size_t from = 0;
  std::size_t to = 0;
  int start = 1;
};

// Lays the paragraphs out between the margins. The first starts at column
// first behind head (the cells left of the cursor); every other line starts
// at the left margin. A line that would pass the right margin is broken at its
// last blank (which goes), or at the margin when it has none.
std::vector<LaidLine> layOut(const std::vector<std::string>& paragraphs, const std::string& head, int first,
                             int left, int right) {
  std::vector<LaidLine> lines;
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    const std::string& text = paragraphs[p];
    LaidLine line;
    line.paragraph = static_cast<int>(p);
    line.start = p == 0 ? first : left;
    line.cells = p == 0 ? head : std::string(static_cast<std::size_t>(left - 1), ' ');
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (static_cast<int>(line.cells.size()) >= right) {
        const std::size_t own = static_cast<std::size_t>(line.start - 1);
        const std::size_t blank = line.cells.rfind(' ');
        LaidLine next;
        next.paragraph = line.paragraph;
        next.start = left;
        next.cells = std::string(static_cast<std::size_t>(left - 1), ' ');
        if (blank != std::string::npos && blank >= own) {
          const std::size_t kept = blank - own;  // characters of the paragraph before the blank
          next.cells += line.cells.substr(blank + 1);
          next.from = line.from + kept + 1;
          line.cells.resize(blank);
          line.to = line.from + kept;
        } else {
          next.from = i;
          line.to = i;
        }
        lines.push_back(std::move(line));
        line = std::move(next);
      }
      line.cells.push_back(text[i]);
    }
    line.to = text.size();
    lines.push_back(std::move(line));
  }
  return lines;
}

bool blank(std::string_view cells) {
  return cells.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

void Editor::paste(std::string_view text) {
  if (text.empty()) return;
  storeWindow();
  const int cursorLine = state_.currentLine;
  const int column = std::clamp(state_.cursorColumn, 1, TEXT_COLUMNS);
  const int left = std::clamp(state_.leftMargin, 1, TEXT_COLUMNS);
  const int right = std::clamp(state_.rightMargin, left, TEXT_COLUMNS);

  std::string head;
  for (int c = 1; c < column; ++c) head.push_back(static_cast<char>(buffer_.charAt(cursorLine, c)));
  std::string tail;
  for (int c = column; c <= TEXT_COLUMNS; ++c)
    tail.push_back(static_cast<char>(buffer_.charAt(cursorLine, c)));
  tail = withoutTrailingBlanks(tail);

  std::vector<std::string> paragraphs(1);
  for (char c : text) {
    if (c == LINE_END)
      paragraphs.emplace_back();
    else
      paragraphs.back().push_back(c);
  }
  const std::size_t pastedInLast = paragraphs.back().size();
  paragraphs.back() += tail;
  const std::vector<LaidLine> lines = layOut(paragraphs, head, column, left, right);

  // The cursor line becomes the laid-out lines; the lines below move down.
  const int added = static_cast<int>(lines.size()) - 1;
  bool fits = true;
  for (std::size_t j = 0; j < lines.size(); ++j) {
    if (cursorLine + static_cast<int>(j) >= TEXT_LINES && !blank(lines[j].cells)) fits = false;
  }
  for (int k = std::max(cursorLine + 1, TEXT_LINES - added); k < TEXT_LINES; ++k) {
    if (!buffer_.lineText(k).empty()) fits = false;
  }
  if (!fits) {
    messages_.setFreeText(cp437("Ich füge nichts ein: der Text hätte mehr als 68 Zeilen."));
    messages_.showMessage(msg::FREE_TEXT);
    return;
  }

  if (added > 0) {
    for (int k = TEXT_LINES - 1 - added; k > cursorLine; --k) buffer_.copyLine(k, k + added);
  }
  for (std::size_t j = 0; j < lines.size(); ++j) {
    const int line = cursorLine + static_cast<int>(j);
    if (line >= TEXT_LINES) break;
    // The cells left of the cursor keep what they hold.
    const int from = j == 0 ? column : 1;
    for (int c = from; c <= TEXT_COLUMNS; ++c) {
      const auto i = static_cast<std::size_t>(c - 1);
      const auto ch =
          i < lines[j].cells.size() ? static_cast<std::uint8_t>(lines[j].cells[i]) : std::uint8_t{' '};
      pc_.memory.setByte(buffer_.segment(), static_cast<std::uint16_t>(TextBuffer::lineOffset(line) + 2 * i),
                         ch);
      pc_.memory.setByte(buffer_.segment(),
                         static_cast<std::uint16_t>(TextBuffer::lineOffset(line) + 2 * i + 1),
                         BLANK_ATTRIBUTE);
    }
  }

  // The cursor stands behind the last pasted character; where a line was
  // broken right there, at the start of the next.
  const int lastParagraph = static_cast<int>(paragraphs.size()) - 1;
  int endLine = cursorLine;
  int endColumn = column;
  for (std::size_t j = 0; j < lines.size(); ++j) {
    const LaidLine& l = lines[j];
    if (l.paragraph != lastParagraph) continue;
    if (pastedInLast >= l.from && pastedInLast <= l.to) {
      endLine = cursorLine + static_cast<int>(j);
      endColumn = l.start + static_cast<int>(pastedInLast - l.from);
    }
  }
  state_.currentLine = std::min(endLine, TEXT_LINES - 1);
  state_.cursorColumn = std::clamp(endColumn, 1, TEXT_COLUMNS);
  if (state_.currentLine > state_.topLine + window_.height - 1)
    state_.topLine = std::min(state_.currentLine - window_.height + 1, window_.highestTopLine);
  state_.cursorRow = window_.topRow + state_.currentLine - state_.topLine;
  showWindow();
}

}  // namespace zpa
