// zpa-daten's text import: a UTF-8 text as a zPA text (CP437, CR LF, the end
// byte), at most the lines and columns the program holds.

#include <optional>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "codepage/Cp437.h"
#include "daten/Commands.h"
#include "daten/InputFile.h"
#include "daten/JobOutput.h"
#include "daten/LetterInput.h"
#include "daten/Reports.h"
#include "daten/StandIn.h"
#include "daten/Utf8Input.h"
#include "platform/TextFormat.h"

namespace zpa::daten {

namespace {

constexpr std::size_t TAB_WIDTH = 8;

// One line of the input in code page 437, tabs as blanks.
struct LetterLine {
  std::string cp437;
  bool any = false;  // anything read, a line end too
  bool ended = false;
  bool tabs = false;
  bool visible = false;  // past the text's end: the line holds more than blanks
};

void appendLetter(std::u32string_view source, LetterInput& letters, LetterLine& line, Reports& report) {
  const char32_t c = letterOf(source);
  if (c == '\t') {
    line.tabs = true;
    line.cp437.append(TAB_WIDTH - line.cp437.size() % TAB_WIDTH, ' ');
    return;
  }
  const Cp437Char converted = toCp437Char(c);
  if (!converted.exact)
    report(place(letters.line(), letters.column()) + ": " + missingCharacter(source, converted));
  line.cp437 += converted.bytes;
}

// Reads up to the line's end. Past the text's end (beyond) only whether the
// line holds anything counts.
LetterLine readLetterLine(LetterInput& letters, bool beyond, Reports& report) {
  LetterLine line;
  std::u32string source;
  while (letters.next(source)) {
    const char32_t c = letterOf(source);
    line.any = true;
    if (c == '\n') return line;
    if (c == '\r') {
      letters.skipIf('\n');
      return line;
    }
    if (beyond) {
      line.visible = line.visible || (c != ' ' && c != '\t');
      continue;
    }
    if (line.cp437.size() > MAX_LINE_BYTES) continue;  // far past the columns: reported as cut
    appendLetter(source, letters, line, report);
  }
  line.ended = true;
  return line;
}

// A line cut to the columns of a text, with a report of what is lost.
std::string cutToColumns(std::string line, const std::string& where, Reports& report) {
  const auto columns = static_cast<std::size_t>(TEXT_COLUMNS);
  if (line.size() <= columns) return line;
  report(where + " hat mehr als " + std::to_string(TEXT_COLUMNS) + " Zeichen; es fehlt " +
         (line.size() > MAX_LINE_BYTES ? "alles ab Spalte " + std::to_string(TEXT_COLUMNS + 1)
                                       : quote(toUtf8(std::string_view(line).substr(columns)))));
  line.resize(columns);
  return line;
}

// The input's lines with text past the text's last line: reported at the end, once.
class LinesLeftOut {
 public:
  void add(long lineNumber) {
    if (first_ == 0) first_ = lineNumber;
    last_ = lineNumber;
  }
  void report(Reports& report, const std::filesystem::path& output) const {
    if (first_ == 0) return;
    report("Zeile " + std::to_string(first_) +
           (last_ != first_ ? " bis " + std::to_string(last_) : std::string()) + ": ein Text hat höchstens " +
           std::to_string(TEXT_LINES) + " Zeilen; was dort steht, fehlt in " + output.string());
  }

 private:
  long first_ = 0;
  long last_ = 0;
};

// The text file as it is written: blank lines only when text follows them,
// each line ended by CR LF, and the end byte.
class TextFileWriter {
 public:
  explicit TextFileWriter(std::FILE* out) : out_(out) {}
  bool ruler(const std::string& line) { return write(out_, line + std::string(DOS_LINE_END)); }
  bool line(const std::string& trimmed) {
    if (trimmed.empty()) {
      ++pendingBlankLines_;
      return true;
    }
    bool ok = true;
    for (; pendingBlankLines_ > 0; --pendingBlankLines_) ok = ok && write(out_, DOS_LINE_END);
    return ok && write(out_, trimmed + std::string(DOS_LINE_END));
  }
  bool end() { return write(out_, TEXT_END_BYTE); }

 private:
  std::FILE* out_;
  long pendingBlankLines_ = 0;
};

// A line of the input before the text's end into the file, the ruler line
// (kept or left out) too; textLine counts the text's lines. False when the
// file takes no more.
bool putLine(const LetterLine& line, long lineNumber, bool keepRuler, long& textLine, TextFileWriter& file,
             Reports& report) {
  const std::string where = "Zeile " + std::to_string(lineNumber);
  if (line.tabs) report(where + ": Tabulatoren durch Leerzeichen ersetzt (Tabstopp alle 8 Spalten)");
  const std::string trimmed = withoutTrailingBlanks(line.cp437);
  const bool ruler = lineNumber == 1 && rulerOfFirstLine(trimmed).has_value();
  if (ruler && !keepRuler) return true;
  if (ruler) return file.ruler(cutToColumns(trimmed, where, report));
  ++textLine;
  return file.line(cutToColumns(trimmed, where, report));
}

}  // namespace

int importText(const Job& job, std::ostream& err) {
  Reports report(err, inputName(job.input));
  Reports target(err, job.output.string());
  const InputFile in = openInput(job.input, report, false);
  if (!in) return EXIT_NOTHING_WRITTEN;
  Utf8Input text(in.get());
  LetterInput letters(text);
  OutputFile out(job.output, job.replace, true);
  if (!openOutput(out, job.input == "-" ? std::nullopt : std::optional(job.input), target)) {
    return EXIT_NOTHING_WRITTEN;
  }
  TextFileWriter file(out.stream());
  LinesLeftOut leftOut;
  long lineNumber = 0;
  long textLine = 0;
  bool ok = true;
  for (bool ended = false; ok && !ended;) {
    // Past the last text line only whether a line holds anything counts.
    const bool beyond = textLine >= TEXT_LINES;
    const LetterLine line = readLetterLine(letters, beyond, report);
    ended = line.ended;
    if (text.error()) {
      report(*text.error());
      return importWroteNothing(target);
    }
    if (ended && !line.any) break;
    ++lineNumber;
    if (beyond) {
      ++textLine;
      if (line.visible) leftOut.add(lineNumber);
      continue;
    }
    ok = putLine(line, lineNumber, job.ruler, textLine, file, report);
  }
  if (lineNumber == 0) {
    report("ist leer");
    return importWroteNothing(target);
  }
  leftOut.report(report, job.output);
  ok = ok && file.end();
  return finishImport(out, ok, target);
}

}  // namespace zpa::daten
