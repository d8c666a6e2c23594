// zpa-daten's text export: a zPA text (CP437, CR LF) as UTF-8 with LF.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "codepage/Cp437.h"
#include "daten/Commands.h"
#include "daten/InputFile.h"
#include "daten/JobOutput.h"
#include "daten/Reports.h"
#include "platform/TextFormat.h"

namespace zpa::daten {

namespace {

// Checks the input before the output is made: a text has at least one byte.
bool checkNotEmpty(std::FILE* in, Reports& report) {
  const int first = std::fgetc(in);
  if (first == EOF) {
    report(std::ferror(in) ? std::string("Lesefehler: ") + std::strerror(errno) : std::string("ist leer"));
    return false;
  }
  std::ungetc(first, in);
  return true;
}

// A line as the file has it, up to CR LF, LF or CR; the end byte or the file's
// end ends the text.
struct StoredLine {
  std::string bytes;       // at most MAX_LINE_BYTES of it
  std::size_t length = 0;  // bytes in the file
  bool any = false;        // anything read, a line end too
  bool ended = false;
};

StoredLine readStoredLine(std::FILE* in) {
  StoredLine line;
  for (;;) {
    const int c = std::fgetc(in);
    if (c == EOF || c == static_cast<unsigned char>(DOS_END_BYTE)) {
      line.ended = true;
      return line;
    }
    line.any = true;
    if (c == '\n') return line;
    if (c == '\r') {
      const int after = std::fgetc(in);
      if (after != '\n' && after != EOF) std::ungetc(after, in);
      return line;
    }
    if (line.bytes.size() < MAX_LINE_BYTES) line.bytes.push_back(static_cast<char>(c));
    ++line.length;
  }
}

// A line with bytes beyond ASCII that all form UTF-8 characters: in code page
// 437 such pairs ("├╝") hardly ever stand in a German text.
bool looksLikeUtf8(std::string_view line) {
  bool multiByte = false;
  for (std::size_t i = 0; i < line.size();) {
    char32_t c = 0;
    if (!decodeUtf8(line, i, c)) return false;
    multiByte = multiByte || c >= 0x80;
  }
  return multiByte;
}

// What the export tells of the lines it writes: a byte 0 and the lines past
// the text's end once, each line longer than zPA shows, and at the end
// whether the file looks like UTF-8 already.
class LineChecks {
 public:
  explicit LineChecks(Reports& report) : report_(report) {}

  void check(const StoredLine& line, long lineNumber, bool ruler, long textLine) {
    const std::string number = std::to_string(lineNumber);
    if (!zeroReported_ && line.bytes.find('\0') != std::string::npos) {
      report_("Zeile " + number + ": Byte 0 als Leerzeichen ausgegeben");
      zeroReported_ = true;
    }
    const std::string trimmed = withoutTrailingBlanks(line.bytes);
    if (line.length > MAX_LINE_BYTES) {
      report_("Zeile " + number + " hat " + std::to_string(line.length) +
              " Zeichen; ausgegeben sind die ersten " + std::to_string(MAX_LINE_BYTES));
    } else if (trimmed.size() > static_cast<std::size_t>(TEXT_COLUMNS)) {
      report_("Zeile " + number + " hat " + std::to_string(trimmed.size()) +
              " Zeichen; zPA zeigt davon nur die ersten " + std::to_string(TEXT_COLUMNS));
    }
    if (!ruler && textLine > TEXT_LINES && !trimmed.empty() && !beyondReported_) {
      report_("ab Zeile " + number + ": zPA lädt nur " + std::to_string(TEXT_LINES) +
              " Textzeilen, den Rest nicht");
      beyondReported_ = true;
    }
    if (looksLikeUtf8(line.bytes)) {
      utf8Lines_ += 1;
    } else if (std::any_of(line.bytes.begin(), line.bytes.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      cp437Lines_ += 1;
    }
  }

  void finish() {
    if (utf8Lines_ > 0 && cp437Lines_ == 0) {
      report_(
          "die Datei sieht nach UTF-8 aus, nicht nach Codepage 437 (zPA zeigte „Grüße“ als „Gr├╝├ƒe“); "
          "„zpa-daten text import“ macht aus ihr einen zPA-Text");
    }
  }

 private:
  Reports& report_;
  bool zeroReported_ = false;
  bool beyondReported_ = false;
  long utf8Lines_ = 0;   // lines with characters beyond ASCII that read as UTF-8
  long cp437Lines_ = 0;  // and those that do not
};

}  // namespace

int exportText(const Job& job, std::ostream& err) {
  Reports report(err, job.input.string());
  Reports target(err, job.output.empty() ? job.input.string() : job.output.string());
  std::filesystem::path opened;
  const InputFile in = openInput(job.input, report, true, &opened);
  if (!in || !checkNotEmpty(in.get(), report)) return EXIT_NOTHING_WRITTEN;
  OutputFile out(job.output, job.replace);
  if (!openOutput(out, opened, target)) return EXIT_NOTHING_WRITTEN;

  LineChecks checks(report);
  long lineNumber = 0;
  long textLine = 0;
  bool ok = true;
  for (bool ended = false; ok && !ended;) {
    const StoredLine line = readStoredLine(in.get());
    ended = line.ended;
    if (std::ferror(in.get())) {
      report(std::string("Lesefehler: ") + std::strerror(errno));
      return exportStopped(target, out.toStandardOutput());
    }
    if (ended && !line.any) break;
    ++lineNumber;
    const bool ruler = lineNumber == 1 && rulerOfFirstLine(line.bytes).has_value();
    if (!ruler) ++textLine;
    if (ruler && !job.ruler) continue;
    checks.check(line, lineNumber, ruler, textLine);
    ok = write(out.stream(), toUtf8(line.bytes) + "\n");
  }
  checks.finish();
  return finishExport(out, ok, target);
}

}  // namespace zpa::daten
