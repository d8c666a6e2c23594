/*
 * Turns the text of a screen design into an image of character and attribute bytes, together with
 * a list of what is wrong in it. compilePage gives the text to a Compiler, whose constructor
 * splits the lines and blanks the image. Its run method then goes through header, text block and
 * attribute block, each reader returning the index of the line where the next step begins. The
 * readers share the image, the colour table and the error list, so colours must be read before
 * attribute rows. Free areas are checked last, against the finished image.
 */
#include "PageDesign.h"

#include <charconv>
#include <map>
#include <optional>

#include "GlyphInput.h"

namespace zpa::tools {
namespace {

// Row and column are 1-based and not checked here; column 81 would land in the next row. A cell
// takes two bytes, character first: row 21, column 12 gives 2 * (80 * 20 + 11) = 3222, with the
// attribute at 3223.
std::size_t cellOffset(int row, int column) {
  return 2 * (static_cast<std::size_t>(COLUMNS) * static_cast<std::size_t>(row - 1) +
              static_cast<std::size_t>(column - 1));
}

// The views point into the caller's text, which must outlive them. A final newline adds no empty
// line after it, but empty lines in between are kept, so line numbers stay right.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The words are views into the line itself; readFree relies on that to find where its note begins.
// Only blanks separate words.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> result;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) result.push_back(line.substr(start, i - start));
  }
  return result;
}

// The whole text must be the number: from_chars skips no blanks, and the end check refuses "12x".
// Empty text and values too large for int give nothing.
std::optional<int> number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Also true for an empty line, so a caller that tests this first may then use front().
bool isBlankLine(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

std::string hexCodePoint(char32_t codePoint) {
  constexpr std::string_view DIGITS = "0123456789ABCDEF";
  std::string hex;
  // Shift 12 gives four digits, as in U+20AC; shift 20 gives six, as in U+01F600.
  for (int shift = codePoint > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
    hex.push_back(DIGITS[(codePoint >> shift) & 0xF]);
  }
  return "U+" + hex;
}

// Good for a single run, because run moves the result out. The design text must live until run
// returns, since lines_ only refers to it.
class Compiler {
 public:
  explicit Compiler(std::string_view design) : lines_(splitLines(design)) {
    // Starting from blanks in normal colours lets short rows and a missing attribute block stand
    // without any filling later.
    for (std::size_t i = 0; i < PAGE_SIZE; i += 2) {
      page_.image[i] = ' ';
      page_.image[i + 1] = NORMAL_ATTRIBUTE;
    }
  }

  CompiledPage run() {
    std::size_t next = readHeader();
    // A reader that reaches the end returns lines_.size(), so the remaining steps fall through.
    if (next < lines_.size()) next = readText(next);
    if (next < lines_.size() && lines_[next] == "%attr") next = readAttributes(next);
    if (next < lines_.size() && lines_[next] == "%end") ++next;
    for (; next < lines_.size(); ++next) {
      if (!isBlankLine(lines_[next]) && lines_[next].front() != '#') {
        error(next, 0, "unexpected line after the design; only comments may follow %end");
      }
    }
    // Added after the header is read, so the message line is checked after the declared areas, by
    // the same loop.
    page_.freeAreas.push_back({MESSAGE_ROW, MESSAGE_COLUMN, MESSAGE_WIDTH, "message line"});
    if (textSeen_) checkFreeAreas();
    return std::move(page_);
  }

 private:
  void error(std::size_t lineIndex, int column, std::string message) {
    page_.errors.push_back({static_cast<int>(lineIndex) + 1, column, std::move(message)});
  }

  // Comments, %colour and %free up to %text.
  std::size_t readHeader() {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      const std::string_view line = lines_[i];
      if (line == "%text") {
        textSeen_ = true;
        return i + 1;
      }
      if (isBlankLine(line) || line.front() == '#') continue;
      const auto parts = words(line);
      if (parts[0] == "%colour" || parts[0] == "%color") {
        readColour(i, parts);
      } else if (parts[0] == "%free") {
        readFree(i, line, parts);
      } else {
        error(i, 0, "expected a comment, %colour, %free or %text");
      }
    }
    page_.errors.push_back({0, 0, "the design has no %text block"});
    return lines_.size();
  }

  void readColour(std::size_t i, const std::vector<std::string_view>& parts) {
    // The letter must be a single ASCII byte because readAttributes looks up its rows byte by
    // byte. A blank there means no change of colour.
    if (parts.size() != 3 || parts[1].size() != 1 || parts[1][0] == ' ' ||
        static_cast<unsigned char>(parts[1][0]) >= 0x80) {
      error(i, 0, "write %colour LETTER FOREGROUND,BACKGROUND, e.g. %colour h 15,0");
      return;
    }
    const auto comma = parts[2].find(',');
    const auto foreground = number(parts[2].substr(0, comma));
    const auto background =
        comma == std::string_view::npos ? std::nullopt : number(parts[2].substr(comma + 1));
    // "15,1" becomes attributeOf(15, 1) = 31. A missing comma or a bad number ends in the same -1
    // as a pair out of range.
    const int attribute = foreground && background ? attributeOf(*foreground, *background) : -1;
    if (attribute < 0) {
      error(i, 0, "colours must be FOREGROUND 0-31 (16-31 blink) and BACKGROUND 0-15, no blink on 8-15");
      return;
    }
    // emplace keeps the first declaration, so later rows are still checked against a known letter.
    if (!colours_.emplace(parts[1][0], static_cast<std::uint8_t>(attribute)).second) {
      error(i, 0, std::string("the letter ") + parts[1][0] + " is declared twice");
    }
  }

  void readFree(std::size_t i, std::string_view line, const std::vector<std::string_view>& parts) {
    // With too few words all three stay empty, and the one check below reports it.
    const auto row = parts.size() >= 4 ? number(parts[1]) : std::nullopt;
    const auto column = parts.size() >= 4 ? number(parts[2]) : std::nullopt;
    const auto length = parts.size() >= 4 ? number(parts[3]) : std::nullopt;
    if (!row || !column || !length || *row < 1 || *row > ROWS || *column < 1 || *length < 1 ||
        *column + *length - 1 > COLUMNS) {
      error(i, 0, "write %free ROW COLUMN LENGTH [note] for cells inside the 25 x 80 screen");
      return;
    }
    // The note runs from the fifth word to the end of the line, with the blanks inside it kept.
    std::string note;
    if (parts.size() > 4)
      note = std::string(line.substr(static_cast<std::size_t>(parts[4].data() - line.data())));
    page_.freeAreas.push_back({*row, *column, *length, std::move(note)});
  }

  std::size_t readText(std::size_t first) {
    std::size_t i = first;
    // Rows are taken literally, so a leading # is drawn and does not start a comment. A row that
    // is not valid UTF-8 still counts as one of the 25.
    for (int row = 1; row <= ROWS; ++row, ++i) {
      if (i >= lines_.size()) {
        error(i == 0 ? 0 : i - 1, 0,
              "the text block ends after " + std::to_string(row - 1) + " rows; it needs exactly 25");
        return i;
      }
      const auto codePoints = decodeUtf8(lines_[i]);
      if (!codePoints) {
        error(i, 0, "the line is not valid UTF-8");
        continue;
      }
      if (codePoints->size() > static_cast<std::size_t>(COLUMNS)) {
        error(i, COLUMNS + 1, "row " + std::to_string(row) + " is longer than 80 characters");
      }
      // Columns count code points, not bytes. Stopping at 80 keeps an overlong row from spilling
      // into the next one.
      for (std::size_t k = 0; k < codePoints->size() && k < static_cast<std::size_t>(COLUMNS); ++k) {
        const char32_t codePoint = (*codePoints)[k];
        const int column = static_cast<int>(k) + 1;
        const auto byte = codePoint == U'\t' ? std::nullopt : cp437OfGlyph(codePoint);
        if (!byte) {
          error(i, column,
                codePoint == U'\t'
                    ? std::string("tab characters are not allowed; use blanks")
                    : "the character " + hexCodePoint(codePoint) + " has no code page 437 glyph");
          continue;
        }
        page_.image[cellOffset(row, column)] = *byte;
      }
    }
    if (i < lines_.size() && lines_[i] != "%attr" && lines_[i] != "%end") {
      // Reported once, then skipped up to the marker, so that run can go on with the attribute
      // block.
      error(i, 0, "the text block has more than 25 rows; end it with %attr or %end");
      while (i < lines_.size() && lines_[i] != "%attr" && lines_[i] != "%end") ++i;
    }
    return i;
  }

  std::size_t readAttributes(std::size_t marker) {
    std::size_t i = marker + 1;
    // Fewer than 25 rows are fine; cells without a letter keep the normal attribute.
    for (int row = 1; i < lines_.size() && lines_[i] != "%end"; ++row, ++i) {
      if (row > ROWS) {
        error(i, 0, "the attribute block has more than 25 rows");
        while (i < lines_.size() && lines_[i] != "%end") ++i;
        return i;
      }
      const std::string_view line = lines_[i];
      if (line.size() > static_cast<std::size_t>(COLUMNS)) {
        error(i, COLUMNS + 1, "attribute row " + std::to_string(row) + " is longer than 80 letters");
      }
      for (std::size_t k = 0; k < line.size() && k < static_cast<std::size_t>(COLUMNS); ++k) {
        const int column = static_cast<int>(k) + 1;
        if (line[k] == ' ') continue;
        const auto colour = colours_.find(line[k]);
        if (colour == colours_.end()) {
          error(i, column, std::string("the attribute letter ") + line[k] + " is not declared with %colour");
          continue;
        }
        // Only the odd byte of the cell changes; the character set by readText stays.
        page_.image[cellOffset(row, column) + 1] = colour->second;
      }
    }
    return i;
  }

  void checkFreeAreas() {
    for (const FreeArea& area : page_.freeAreas) {
      for (int column = area.column; column < area.column + area.length; ++column) {
        if (characterAt(page_.image, area.row, column) != ' ' ||
            attributeAt(page_.image, area.row, column) != NORMAL_ATTRIBUTE) {
          page_.errors.push_back({0, 0,
                                  "row " + std::to_string(area.row) + ", column " + std::to_string(column) +
                                      " must stay blank in colours 7,0 (" +
                                      (area.note.empty() ? std::string("%free") : area.note) + ")"});
          // One error for each area is enough, so the search stops at its first cell in use.
          break;
        }
      }
    }
  }

  std::vector<std::string_view> lines_;
  std::map<char, std::uint8_t> colours_;
  CompiledPage page_;
  bool textSeen_ = false;
};

}  // namespace

std::uint8_t characterAt(const ScreenImage& image, int row, int column) {
  return image[cellOffset(row, column)];
}

std::uint8_t attributeAt(const ScreenImage& image, int row, int column) {
  return image[cellOffset(row, column) + 1];
}

int attributeOf(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) return -1;
  const bool blink = foreground >= 16;
  // Blink and backgrounds 8-15 both need bit 7 of the attribute, so they cannot be combined.
  if (blink && background >= 8) return -1;
  // For 30,1 this gives 14 | 16 | 128 = 0x9E: yellow on blue, blinking.
  return (foreground & 0x0F) | (background << 4) | (blink ? 0x80 : 0);
}

CompiledPage compilePage(std::string_view design) {
  return Compiler(design).run();
}

}  // namespace zpa::tools
