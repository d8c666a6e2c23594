/*
 * Converts record files and 80-column texts between code page 437 and UTF-8: records go out as CSV
 * or vCard and come in from CSV, texts go both ways. The four public functions share one course:
 * open the input, check its start, open the OutputFile, convert piece by piece, then commit. A
 * return before commit stands for nothing written, so the import commands can abort even after
 * many records. Each function keeps two Reports, one naming the input and one the output, so a
 * message is tied to the right file. Problems with single values are reported and conversion goes
 * on; structural ones end the run.
 */
#include "daten/Commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "codepage/Cp437.h"
#include "daten/Csv.h"
#include "daten/OutputFile.h"
#include "daten/RecordLayout.h"
#include "daten/StandIn.h"
#include "daten/Utf8Input.h"
#include "daten/Vcard.h"
#include "platform/Disk.h"

namespace zpa::daten {

namespace {

// Record numbers count from 1, and the numbers up to STANDARD_RECORD belong to the header and the
// standard record, so only the rest can hold data.
constexpr int MAX_DATA_RECORDS = MAX_RECORDS - STANDARD_RECORD;
constexpr std::size_t TEXT_COLUMNS = 80;
constexpr long TEXT_LINES = 68;
// Bounds the memory one line can take, since a file without line ends would otherwise be read as a
// single line. It lies far above TEXT_COLUMNS, so the 80-column checks still see enough of the
// line.
constexpr std::size_t MAX_LINE_BYTES = 4096;
// Export stops reading at this byte as if the file ended there; import writes it as the last byte
// of the text.
constexpr char END_BYTE = '\x1a';
constexpr auto RULER_FILL = static_cast<char>(249);
constexpr std::string_view TEXT_LINE_END = "\r\n";

// Reports on standard error, each line naming the file it is about.
class Reports {
 public:
  // Keeps a reference to the stream, which must therefore outlive the object; the name is the
  // object's own copy.
  Reports(std::ostream& err, std::string source) : err_(err), source_(std::move(source)) {}
  void operator()(std::string_view text) { err_ << "zpa-daten: " << source_ << ": " << text << '\n'; }

 private:
  std::ostream& err_;
  std::string source_;
};

struct FileCloser {
  void operator()(std::FILE* f) const {
    // Standard input was not opened here, so it stays open when the handle goes out of scope.
    if (f != nullptr && f != stdin) std::fclose(f);
  }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// A zPA file is found without regard to case, as the program finds it; opened
// tells the name it was found under.
InputFile openInput(const std::filesystem::path& path, Reports& report, bool zpaFile,
                    std::filesystem::path* opened = nullptr) {
  // Set before any attempt to open, so the caller has a usable name on every path; it is replaced
  // below when the file turns up under another spelling.
  if (opened != nullptr) *opened = path;
  if (path == "-") return InputFile(stdin);
  InputFile file(std::fopen(path.c_str(), "rb"));
  // Only "not found" leads to the search by name. Another failure, such as missing permission,
  // concerns a file that does exist, and its own error should reach the report.
  if (!file && errno == ENOENT && zpaFile) {
    // A bare file name has an empty parent path, which names no folder to search; "." stands in
    // for it. The path built for the second open keeps the empty parent, so no "./" appears in the
    // name.
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    if (const auto stored = Disk(folder).storedName(path.filename().string())) {
      file.reset(std::fopen((path.parent_path() / *stored).c_str(), "rb"));
      if (file && opened != nullptr) *opened = path.parent_path() / *stored;
    }
    // The search and the second fopen may have changed errno, and the report below reads it.
    if (!file) errno = ENOENT;
  }
  if (!file) {
    report(std::string("kann nicht gelesen werden: ") + std::strerror(errno));
    return file;
  }
  // fopen can succeed on a directory when reading only, and the failure would then come at the
  // first read with a less helpful message. Resetting the handle closes it and makes the result
  // null, which callers take as failure.
  struct stat info {};
  if (::fstat(::fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
    report("ist ein Verzeichnis");
    file.reset();
  }
  return file;
}

std::string quote(std::string_view utf8Text) {
  return "„" + std::string(utf8Text) + "“";
}

// The one character that a letter and the combining mark after it make, or the one character.
char32_t letterOf(std::u32string_view source) {
  // The source must hold at least one character. A pair is expected to be one that composedLetter
  // accepts, as LetterInput and fieldValue check before they form it.
  return source.size() == 2 ? composedLetter(source[0], source[1]) : source.front();
}

// What a report says of a character that code page 437 lacks.
std::string missingCharacter(std::u32string_view source, const Cp437Char& written) {
  return describeCharacters(source) + " gibt es in Codepage 437 nicht; " +
         (written.bytes.empty() ? std::string("weggelassen")
                                : "ersetzt durch " + quote(toUtf8(written.bytes)));
}

// Characters of a text with a letter and a combining mark after it taken
// together, as they are one letter: "u" U+0308 is "ü". Each comes with the
// place of its first character.
class LetterInput {
 public:
  // Borrows the input. Once letters are read through this class, the underlying input may be one
  // character further on, so characters and places have to be taken from here.
  explicit LetterInput(Utf8Input& input) : input_(input) {}
  // Reads at most one character too many and keeps it with its place. For "ab" the first call
  // returns "a" and holds "b"; the second returns "b" without asking the input for it, then looks
  // past it in turn. False means that no character was left, either at the end or after an error,
  // which the caller tells apart through the input's error().
  bool next(std::u32string& source) {
    source.clear();
    char32_t c = 0;
    if (hasAhead_) {
      c = ahead_;
      line_ = aheadLine_;
      column_ = aheadColumn_;
      hasAhead_ = false;
    } else {
      if (!input_.next(c)) return false;
      line_ = input_.line();
      column_ = input_.column();
    }
    source.push_back(c);
    // Only a plain letter takes a mark; after anything else (a line end) nothing is read ahead.
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return true;
    char32_t after = 0;
    // The letter itself is still valid when nothing follows it, so this call succeeds and the end
    // shows at the next one.
    if (!input_.next(after)) return true;
    if (composedLetter(c, after) != 0) {
      source.push_back(after);
    } else {
      // The input's position already belongs to the later character. It is stored apart, so line()
      // and column() keep naming the letter being returned.
      ahead_ = after;
      hasAhead_ = true;
      aheadLine_ = input_.line();
      aheadColumn_ = input_.column();
    }
    return true;
  }
  // Takes the next character when it is c (for the LF of a CR LF).
  bool skipIf(char32_t c) {
    // A character held back comes before anything still in the input, so it has to be compared
    // first; asking the input would skip over it.
    if (!hasAhead_) return input_.skipIf(c);
    if (ahead_ != c) return false;
    hasAhead_ = false;
    return true;
  }
  long line() const { return line_; }
  long column() const { return column_; }

 private:
  Utf8Input& input_;
  // The character read after a letter that takes no mark from it, kept for the next call.
  bool hasAhead_ = false;
  char32_t ahead_ = 0;
  long aheadLine_ = 0;
  long aheadColumn_ = 0;
  long line_ = 1;
  long column_ = 0;
};

bool write(std::FILE* out, std::string_view bytes) {
  // A short count is a failure too, as on a full disk. Writing an empty text succeeds.
  return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

int nothingWritten(Reports& report, const OutputFile& out) {
  // Bytes sent to standard output cannot be taken back, so the message differs there. Returning
  // the exit code lets a caller report and leave in one statement.
  report(out.toStandardOutput() ? "abgebrochen; was auf der Standardausgabe steht, ist unvollständig"
                                : "abgebrochen; nichts geschrieben");
  return EXIT_NOTHING_WRITTEN;
}

// "1 Satz", "2 Sätze".
std::string counted(long long n, std::string_view one, std::string_view more) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : more);
}

std::string recordName(long n) {
  // Data records are numbered from 1 for the user: the one right after the standard record is
  // "Datensatz 1".
  return n == STANDARD_RECORD ? "Standardsatz" : "Datensatz " + std::to_string(n - STANDARD_RECORD);
}

// A record file's first line as the program's text loader sees it: the ruler
// when its first item holds three ruler fill characters in a row.
bool isRulerLine(std::string_view cp437Line) {
  const auto start = cp437Line.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  // Without a comma find returns npos, and the difference is still far larger than the line;
  // substr then takes everything to the end. For two blanks, three fill characters and a comma,
  // start is 2, the comma is at 5 and the item has 3 characters.
  const std::string_view item = cp437Line.substr(start, cp437Line.find(',', start) - start);
  return item.find(std::string(3, RULER_FILL)) != std::string_view::npos;
}

// A line with bytes beyond ASCII that all form UTF-8 characters: in code page
// 437 such pairs ("├╝") hardly ever stand in a German text.
bool looksLikeUtf8(std::string_view line) {
  // Stays false for pure ASCII, which reads the same in both encodings and so proves nothing. A
  // single malformed sequence rules the whole line out.
  bool multiByte = false;
  for (std::size_t i = 0; i < line.size();) {
    char32_t c = 0;
    if (!decodeUtf8(line, i, c)) return false;
    multiByte = multiByte || c >= 0x80;
  }
  return multiByte;
}

}  // namespace

// Checks the header against the file size before the output is opened, so a file that is not a
// record file costs the user no output. The kind of records follows from the input's name, with
// addresses as the fallback.
int exportRecords(const Job& job, std::ostream& err) {
  Reports report(err, job.input.string());
  // What goes wrong with the output is said of the output.
  Reports target(err, job.output.empty() ? job.input.string() : job.output.string());
  const RecordFormat& format = recordFormat(kindOfFile(job.input.string()).value_or(RecordKind::ADDRESS));
  std::filesystem::path opened;
  const InputFile in = openInput(job.input, report, true, &opened);
  if (!in) return EXIT_NOTHING_WRITTEN;
  // Records are reached by seeking and the size is compared with the header's count; a pipe or
  // device offers neither reliably.
  struct stat info {};
  if (::fstat(::fileno(in.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
    report("ist keine gewöhnliche Datei");
    return EXIT_NOTHING_WRITTEN;
  }
  const auto length = static_cast<std::size_t>(format.length);
  const long long size = info.st_size;
  if (size == 0) {
    report("ist leer; eine " + std::string(format.title) + " beginnt mit dem Kopfsatz und dem Standardsatz");
    return EXIT_NOTHING_WRITTEN;
  }
  std::string record(length, ' ');
  if (std::fread(record.data(), 1, length, in.get()) != length) {
    report("ist mit " + counted(size, "Byte", "Bytes") + " kürzer als ein Satz (" + std::to_string(length) +
           " Bytes); ist das eine " + std::string(format.title) + "?");
    return EXIT_NOTHING_WRITTEN;
  }
  const std::string_view view =
      std::string_view(record).substr(0, static_cast<std::size_t>(headerViewLength(format.kind)));
  const std::int16_t lastRecord = headerValue(view);
  // Tested ahead of the count's range, so a header without any digit gets a message of its own
  // instead of one about too few records.
  if (view.find_first_of("0123456789") == std::string_view::npos) {
    report("Satz 1 (der Kopfsatz) nennt keine Satzanzahl; ist das eine " + std::string(format.title) + "?");
    return EXIT_NOTHING_WRITTEN;
  }
  if (lastRecord < STANDARD_RECORD) {
    report("der Kopfsatz nennt " + counted(lastRecord, "Satz", "Sätze") + "; eine " +
           std::string(format.title) + " hat mindestens 2 (Kopfsatz und Standardsatz)");
    return EXIT_NOTHING_WRITTEN;
  }
  // Multiplied as long long so that the product cannot overflow an int. A file longer than the
  // count demands is accepted, and what lies behind the last counted record is not read.
  if (static_cast<long long>(lastRecord) * format.length > size) {
    report("der Kopfsatz nennt " + std::to_string(lastRecord) + " Sätze zu " + std::to_string(length) +
           " Bytes, die Datei hat aber nur " + std::to_string(size) +
           " Bytes: sie ist abgeschnitten, beschädigt oder keine " + std::string(format.title));
    return EXIT_NOTHING_WRITTEN;
  }

  OutputFile out(job.output, job.replace);
  std::string problem;
  // Passes the name the input was really found under, which can differ in case from the one the
  // user typed.
  if (!out.open(problem, opened)) {
    target(problem);
    return EXIT_NOTHING_WRITTEN;
  }
  std::FILE* o = out.stream();
  bool ok = true;
  if (job.format == Format::CSV) {
    std::string line;
    for (const FieldInfo& field : format.fields) line += (line.empty() ? "" : ",") + csvQuoted(field.name);
    ok = write(o, line + "\r\n");
  }
  // Used again for every record. Each pass fills all entries in the order of format.fields, and
  // addressVcard gets the complete list.
  std::vector<std::string> values(format.fields.size());
  for (long n = job.standardRecord ? STANDARD_RECORD : FIRST_DATA_RECORD; ok && n <= lastRecord; ++n) {
    // Record n starts at (n - 1) * length, so the header is at offset 0. Seeking for each record
    // also makes up for the first read, which consumed the header.
    if (std::fseek(in.get(), (n - 1) * format.length, SEEK_SET) != 0 ||
        std::fread(record.data(), 1, length, in.get()) != length) {
      report("Lesefehler in " + recordName(n) + ": " + std::strerror(errno));
      return nothingWritten(target, out);
    }
    std::string line;
    for (std::size_t i = 0; i < format.fields.size(); ++i) {
      const FieldInfo& field = format.fields[i];
      std::string stored = withoutTrailingBlanks(std::string_view(record).substr(
          static_cast<std::size_t>(field.offset), static_cast<std::size_t>(field.width)));
      if (stored.find('\0') != std::string::npos) {
        report(recordName(n) + ", Feld " + std::string(field.name) +
               ": Byte 0 (beschädigt?) als Leerzeichen ausgegeben");
      }
      values[i] = toUtf8(stored);
      // A vCard needs all values together, so for it the loop just collects them and the line
      // stays empty.
      if (job.format != Format::CSV) continue;
      if (i > 0) line.push_back(',');
      // A number goes out without quotes, exactly as stored. Text in a number field is quoted and
      // reported, while an empty number field is quoted without a report.
      if (field.decimals >= 0 && isNumberText(stored)) {
        line += stored;
      } else {
        if (field.decimals >= 0 && !stored.empty()) {
          report(recordName(n) + ", Feld " + std::string(field.name) + ": " + quote(values[i]) +
                 " ist keine Zahl; als Text ausgegeben");
        }
        line += csvQuoted(values[i]);
      }
    }
    ok = write(o, job.format == Format::CSV ? line + "\r\n" : addressVcard(values));
  }
  // The && keeps a failed write from being committed. In that case problem is still empty and
  // errno supplies the reason; otherwise commit has filled in the text.
  if (!ok || !out.commit(problem)) {
    target(problem.empty() ? std::string("die Ausgabe nimmt nichts mehr an: ") + std::strerror(errno)
                           : problem);
    return nothingWritten(target, out);
  }
  return EXIT_DONE;
}

namespace {

// A value as the CSV file has it, for a report; a long one is shortened.
std::string typedValue(const CsvField& cell) {
  constexpr std::size_t SHOWN = 40;
  const std::string text = withoutTrailingBlanks(utf8(cell.text));
  // Decided by the full length of the cell, which can exceed the text the reader kept. A cell of
  // 50 characters shows its first 40, an ellipsis and "(50 Zeichen)".
  if (cell.length <= SHOWN) return quote(text);
  return quote(utf8(std::u32string_view(cell.text).substr(0, SHOWN)) + "…") + " (" +
         std::to_string(cell.length) + " Zeichen)";
}

// One row's value for one field, as CP437 bytes, with every report about it.
std::string fieldValue(const FieldInfo& field, const CsvField* cell, long line, std::size_t column,
                       bool standardRow, Reports& report) {
  // The result is at most field.width bytes long, which importRecords relies on when it places it
  // in the record. Without a cell the value stays empty and nothing is reported, because the
  // missing column was already reported once for the whole file.
  const std::string where = place(line, static_cast<long>(column)) + " (" + std::string(field.name) + "): ";
  std::string value;
  if (cell != nullptr) {
    const std::u32string_view text = cell->text;
    for (std::size_t k = 0; k < text.size();) {
      // Takes a letter and its combining mark as one, so "u" and U+0308 become the single byte for
      // "ü" instead of a plain "u" and a report about the mark.
      const std::size_t taken = k + 1 < text.size() && composedLetter(text[k], text[k + 1]) != 0 ? 2 : 1;
      const std::u32string_view source = text.substr(k, taken);
      k += taken;
      const Cp437Char c = toCp437Char(letterOf(source));
      if (!c.exact) report(where + missingCharacter(source, c));
      value += c.bytes;
    }
  }
  // Done before the width is checked, so blanks at the end do not count as lost text.
  value = withoutTrailingBlanks(value);
  const auto width = static_cast<std::size_t>(field.width);
  // Characters past the ones the CSV reader keeps are lost too.
  bool capped = cell != nullptr && cell->length > cell->text.size();
  if (field.decimals >= 0 && !value.empty()) {
    // A value too wide for a number field is left out, not cut: cut, it would be another number.
    const std::string typed = cell != nullptr ? typedValue(*cell) : std::string();
    if (const auto number = normalNumber(value, field.decimals)) {
      if (number->text.size() > width) {
        report(where + typed + " ist für das Feld zu groß: " + quote(number->text) + " hat " +
               std::to_string(number->text.size()) + " Zeichen, das Feld " + std::to_string(width) +
               "; nicht übernommen, das Feld bleibt leer");
        // An empty value and a cleared capped keep the shortening step below from reporting the
        // same cell again.
        value.clear();
        capped = false;
      } else {
        if (number->rounded) {
          report(where + typed + " hat mehr als " + std::to_string(field.decimals) + " Dezimalstellen; auf " +
                 quote(number->text) + " gerundet");
        }
        value = number->text;
      }
    } else if (value.size() > width || capped) {
      report(where + typed + " ist keine Zahl und für das Feld (" + std::to_string(width) +
             " Zeichen) zu lang; nicht übernommen, das Feld bleibt leer");
      value.clear();
      capped = false;
    } else {
      // Text that fits is kept despite being no number, so the user's entry is not lost.
      report(where + typed + " ist keine Zahl; als Text übernommen, zPA rechnet damit nicht richtig");
    }
  }
  // Only a report: "803" and "80331" are both named, and the value is kept as far as the field's
  // width allows.
  if (field.postcode && !value.empty() &&
      (value.size() != 4 || value.find_first_not_of("0123456789") != std::string::npos)) {
    report(where + quote(toUtf8(value)) + " ist keine vierstellige Postleitzahl");
  }
  if (value.size() > width || capped) {
    // Each character takes one byte in code page 437, so cutting bytes cannot split one. Example
    // with width 30: of 5000 characters the reader kept 4000, all converted one to one; cut is
    // 3970 and characters is 1000 + 3970 = 4970. If nothing was capped, the lost text is known and
    // is quoted instead.
    const std::size_t cut = value.size() > width ? value.size() - width : 0;
    const std::size_t characters = capped ? cell->length - cell->text.size() + cut : 0;
    const std::string lost = !capped ? "es fehlt " + quote(toUtf8(std::string_view(value).substr(width)))
                             : characters == 1 ? std::string("es fehlt 1 Zeichen")
                                               : "es fehlen " + std::to_string(characters) + " Zeichen";
    report(where + "auf " + std::to_string(width) + " Zeichen gekürzt, " + lost);
    // The minimum matters for a capped value that is already short enough: resizing it up to the
    // width would append zero bytes.
    value.resize(std::min(value.size(), width));
  }
  // The standard record may leave mandatory fields empty.
  if (field.mandatory && !standardRow && cell != nullptr &&
      value.find_first_not_of(' ') == std::string::npos) {
    report(where + "das Feld ist leer, zPA verlangt es aber");
  }
  return value;
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    // Changes ASCII letters only, so the bytes of UTF-8 characters such as "ß" pass through
    // intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// The field a column heading names: its German name without regard to case,
// and "Postleitzahl", "Strasse" as they are also written.
int fieldOfHeading(const RecordFormat& format, std::u32string_view heading) {
  // Blanks are removed at both ends and a heading of nothing but blanks becomes empty. " STRASSE "
  // turns into "strasse", then "straße", and matches a field of that name in any ASCII case. The
  // result is an index into format.fields, or -1.
  std::string name = utf8(heading);
  const auto start = name.find_first_not_of(' ');
  name = start == std::string::npos ? std::string() : withoutTrailingBlanks(name.substr(start));
  name = lowerAscii(name);
  if (name == "postleitzahl") name = "plz";
  if (name == "strasse") name = "straße";
  for (std::size_t i = 0; i < format.fields.size(); ++i) {
    if (lowerAscii(std::string(format.fields[i].name)) == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// Settles the headings before the output is opened, then turns each row into one record of fixed
// length. The kind of records follows from the output's name. Any return before commit leaves the
// import undone, also in the middle of the rows.
int importRecords(const Job& job, std::ostream& err) {
  Reports report(err, job.input == "-" ? std::string("(Standardeingabe)") : job.input.string());
  Reports target(err, job.output.string());
  const RecordFormat& format = recordFormat(kindOfFile(job.output.string()).value_or(RecordKind::ADDRESS));
  const InputFile in = openInput(job.input, report, false);
  if (!in) return EXIT_NOTHING_WRITTEN;
  Utf8Input text(in.get());
  CsvReader csv(text);

  CsvRow heading;
  if (!csv.next(heading)) {
    // next gives false both for an empty input and for an error; error() tells which it was.
    report(csv.error() ? *csv.error()
                       : std::string("ist leer; die erste Zeile muss die Feldnamen enthalten"));
    target("nichts geschrieben");
    return EXIT_NOTHING_WRITTEN;
  }
  std::string names;
  for (const FieldInfo& field : format.fields) names += (names.empty() ? "" : ", ") + std::string(field.name);
  // Maps each field to its column, counted from 0, with -1 for a field without one. Columns may
  // therefore come in any order.
  std::vector<int> columnOf(format.fields.size(), -1);
  bool anyKnown = false;
  for (std::size_t column = 0; column < heading.fields.size(); ++column) {
    const int field = fieldOfHeading(format, heading.fields[column].text);
    if (field < 0) {
      report("Spalte " + std::to_string(column + 1) + " " + quote(utf8(heading.fields[column].text)) +
             " ist kein Feld einer " + std::string(format.title) + "; sie wird übergangen");
      continue;
    }
    // Two columns for one field leave open which value counts, so the import ends here, while an
    // unknown column is just passed over.
    if (columnOf[static_cast<std::size_t>(field)] >= 0) {
      report("Spalte " + std::to_string(column + 1) + ": das Feld " +
             std::string(format.fields[static_cast<std::size_t>(field)].name) + " steht schon in Spalte " +
             std::to_string(columnOf[static_cast<std::size_t>(field)] + 1));
      target("nichts geschrieben");
      return EXIT_NOTHING_WRITTEN;
    }
    columnOf[static_cast<std::size_t>(field)] = static_cast<int>(column);
    anyKnown = true;
  }
  if (!anyKnown) {
    // A German spreadsheet's "CSV" separates with semicolons.
    const bool semicolons =
        heading.fields.size() == 1 && heading.fields[0].text.find(U';') != std::u32string::npos;
    report("die erste Zeile nennt kein Feld einer " + std::string(format.title) +
           "; sie muss Feldnamen enthalten: " + names +
           (semicolons
                ? std::string(". Die Felder sind durch Semikolons getrennt; bitte mit Kommas speichern")
                : ""));
    target("nichts geschrieben");
    return EXIT_NOTHING_WRITTEN;
  }
  std::string missing;
  for (std::size_t i = 0; i < columnOf.size(); ++i) {
    if (columnOf[i] < 0) missing += (missing.empty() ? "" : ", ") + std::string(format.fields[i].name);
  }
  if (!missing.empty()) report("keine Spalte für " + missing + "; diese Felder bleiben leer");

  OutputFile out(job.output, job.replace, true);
  std::string problem;
  if (!out.open(problem, job.input == "-" ? std::nullopt : std::optional(job.input))) {
    target(problem);
    return EXIT_NOTHING_WRITTEN;
  }
  std::FILE* o = out.stream();
  const auto length = static_cast<std::size_t>(format.length);
  // A placeholder that holds the header's room in the file; the real count is known only after the
  // last row.
  bool ok = write(o, headerRecord(format.length, STANDARD_RECORD));
  // True while the first usable row is still to become the standard record. Without that option a
  // blank standard record is written at once, so that data records begin at their proper place.
  bool standardPending = job.standardRecord;
  if (!standardPending) ok = ok && write(o, std::string(length, ' '));
  // Leaves out the standard record. With three data rows the final header says STANDARD_RECORD +
  // 3.
  int dataRecords = 0;
  CsvRow row;
  while (ok && csv.next(row)) {
    // A blank row makes no record and does not use up the standard record's turn.
    if (row.blank()) continue;
    // The reported place is the first field missing or in excess: with 3 fields against 5 headings
    // it is field 4.
    if (row.fieldCount != heading.fieldCount) {
      report(place(row.line, static_cast<long>(std::min(row.fieldCount, heading.fieldCount) + 1)) + ": " +
             std::to_string(row.fieldCount) + (row.fieldCount == 1 ? " Feld" : " Felder") +
             ", die Kopfzeile hat " + std::to_string(heading.fieldCount) + "; die Zeile wird übergangen" +
             (standardPending ? ", der Standardsatz bleibt leer" : ""));
      // A rejected standard row is replaced by a blank record. Otherwise the next row, meant as
      // data, would slip into the standard record.
      if (standardPending) {
        ok = write(o, std::string(length, ' '));
        standardPending = false;
      }
      continue;
    }
    if (!standardPending && dataRecords == MAX_DATA_RECORDS) {
      report(place(row.line, 1) + ": mehr als " + std::to_string(MAX_DATA_RECORDS) +
             " Datensätze fasst eine zPA-Datei nicht");
      target("nichts geschrieben");
      return EXIT_NOTHING_WRITTEN;
    }
    // Starts as all blanks, so fields without a column and the rest of short values are already
    // padded. Each value replaces as many bytes as it has, which leaves the record's length
    // unchanged.
    std::string record(length, ' ');
    for (std::size_t i = 0; i < format.fields.size(); ++i) {
      const int column = columnOf[i];
      const CsvField* cell = column >= 0 ? &row.fields[static_cast<std::size_t>(column)] : nullptr;
      const std::string value = fieldValue(format.fields[i], cell, row.line,
                                           static_cast<std::size_t>(column + 1), standardPending, report);
      record.replace(static_cast<std::size_t>(format.fields[i].offset), value.size(), value);
    }
    ok = write(o, record);
    if (standardPending) {
      standardPending = false;
    } else {
      ++dataRecords;
    }
  }
  // The loop ends alike at the end of the input and at an error. Without this check a broken CSV
  // file would yield a shortened record file that looks complete.
  if (csv.error()) {
    report(*csv.error());
    target("nichts geschrieben");
    return EXIT_NOTHING_WRITTEN;
  }
  // No row came for the standard record, so its place is filled with blanks.
  if (standardPending) ok = ok && write(o, std::string(length, ' '));
  // The count goes in last, once every record is there.
  ok = ok && std::fseek(o, 0, SEEK_SET) == 0 &&
       write(o, headerRecord(format.length, static_cast<std::int16_t>(STANDARD_RECORD + dataRecords)));
  if (!ok || !out.commit(problem)) {
    target(problem.empty() ? std::string("kann nicht geschrieben werden: ") + std::strerror(errno) : problem);
    target("nichts geschrieben");
    return EXIT_NOTHING_WRITTEN;
  }
  return EXIT_DONE;
}

// Writes each line as UTF-8 with a plain LF. The program's limits of 80 columns and 68 lines are
// reported but cut nothing here; only MAX_LINE_BYTES shortens a line.
int exportText(const Job& job, std::ostream& err) {
  Reports report(err, job.input.string());
  Reports target(err, job.output.empty() ? job.input.string() : job.output.string());
  std::filesystem::path opened;
  const InputFile in = openInput(job.input, report, true, &opened);
  if (!in) return EXIT_NOTHING_WRITTEN;
  // Reads one byte ahead to find an empty or unreadable file before the output is opened; ungetc
  // then gives it back to the loop.
  int first = std::fgetc(in.get());
  if (first == EOF) {
    report(std::ferror(in.get()) ? std::string("Lesefehler: ") + std::strerror(errno)
                                 : std::string("ist leer"));
    return EXIT_NOTHING_WRITTEN;
  }
  std::ungetc(first, in.get());
  OutputFile out(job.output, job.replace);
  std::string problem;
  if (!out.open(problem, opened)) {
    target(problem);
    return EXIT_NOTHING_WRITTEN;
  }
  // Counts every line for the reports, whereas textLine leaves out the ruler, which does not take
  // up one of the 68 text lines.
  long lineNumber = 0;
  long textLine = 0;
  long utf8Lines = 0;   // lines with characters beyond ASCII that read as UTF-8
  long cp437Lines = 0;  // and those that do not
  bool zeroReported = false;
  bool beyondReported = false;
  bool ok = true;
  std::string line;
  std::size_t lineLength = 0;
  bool ended = false;
  while (ok && !ended) {
    line.clear();
    lineLength = 0;
    // Tells a last line without a line end from no line at all. "A" followed by LF gives one line:
    // the second pass meets the end with any still false and stops. "A" alone also gives one, as
    // any is true when the end comes.
    bool any = false;
    for (;;) {
      const int c = std::fgetc(in.get());
      if (c == EOF || c == static_cast<unsigned char>(END_BYTE)) {
        ended = true;
        break;
      }
      any = true;
      if (c == '\n') break;
      if (c == '\r') {
        // CR LF counts as one line end and a lone CR as one too, so another byte after the CR has
        // to go back. EOF cannot be pushed back; the next read meets it again.
        const int after = std::fgetc(in.get());
        if (after != '\n' && after != EOF) std::ungetc(after, in.get());
        break;
      }
      if (line.size() < MAX_LINE_BYTES) line.push_back(static_cast<char>(c));
      // Goes on counting past the bytes kept, so the report can give the line's true length.
      ++lineLength;
    }
    // fgetc returns EOF for an error as well, which would otherwise pass for the normal end of the
    // text.
    if (std::ferror(in.get())) {
      report(std::string("Lesefehler: ") + std::strerror(errno));
      return nothingWritten(target, out);
    }
    if (ended && !any) break;
    ++lineNumber;
    const bool ruler = lineNumber == 1 && isRulerLine(line);
    if (!ruler) ++textLine;
    if (ruler && !job.ruler) continue;
    if (!zeroReported && line.find('\0') != std::string::npos) {
      report("Zeile " + std::to_string(lineNumber) + ": Byte 0 als Leerzeichen ausgegeben");
      zeroReported = true;
    }
    // Serves the checks only; the line is written with its trailing blanks.
    const std::string trimmed = withoutTrailingBlanks(line);
    if (lineLength > MAX_LINE_BYTES) {
      report("Zeile " + std::to_string(lineNumber) + " hat " + std::to_string(lineLength) +
             " Zeichen; ausgegeben sind die ersten " + std::to_string(MAX_LINE_BYTES));
    } else if (trimmed.size() > TEXT_COLUMNS) {
      report("Zeile " + std::to_string(lineNumber) + " hat " + std::to_string(trimmed.size()) +
             " Zeichen; zPA zeigt davon nur die ersten 80");
    }
    if (!ruler && textLine > TEXT_LINES && !trimmed.empty() && !beyondReported) {
      report("ab Zeile " + std::to_string(lineNumber) + ": zPA lädt nur 68 Textzeilen, den Rest nicht");
      beyondReported = true;
    }
    // Lines of pure ASCII count for neither side. A single line that does not read as UTF-8 is
    // enough to suppress the hint after the loop, and the output is the same either way.
    if (looksLikeUtf8(line)) {
      utf8Lines += 1;
    } else if (std::any_of(line.begin(), line.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      cp437Lines += 1;
    }
    ok = write(out.stream(), toUtf8(line) + "\n");
  }
  if (utf8Lines > 0 && cp437Lines == 0) {
    report(
        "die Datei sieht nach UTF-8 aus, nicht nach Codepage 437 (zPA zeigte „Grüße“ als „Gr├╝├ƒe“); "
        "„zpa-daten text import“ macht aus ihr einen zPA-Text");
  }
  if (!ok || !out.commit(problem)) {
    target(problem.empty() ? std::string("die Ausgabe nimmt nichts mehr an: ") + std::strerror(errno)
                           : problem);
    return nothingWritten(target, out);
  }
  return EXIT_DONE;
}

int importText(const Job& job, std::ostream& err) {
  Reports report(err, job.input == "-" ? std::string("(Standardeingabe)") : job.input.string());
  Reports target(err, job.output.string());
  const InputFile in = openInput(job.input, report, false);
  if (!in) return EXIT_NOTHING_WRITTEN;
  Utf8Input text(in.get());
  LetterInput letters(text);
  OutputFile out(job.output, job.replace, true);
  std::string problem;
  if (!out.open(problem, job.input == "-" ? std::nullopt : std::optional(job.input))) {
    target(problem);
    return EXIT_NOTHING_WRITTEN;
  }
  long lineNumber = 0;
  long textLine = 0;
  long pendingBlankLines = 0;  // written only when text follows them
  long firstBeyond = 0;
  long lastBeyond = 0;
  bool ok = true;
  bool anything = false;
  bool ended = false;
  while (ok && !ended) {
    std::string line;  // CP437
    bool any = false;
    bool tabs = false;
    // Past the 68th text line only whether a line holds anything counts.
    const bool beyond = textLine >= TEXT_LINES;
    bool visible = false;
    std::u32string source;
    for (;;) {
      if (!letters.next(source)) {
        ended = true;
        break;
      }
      const char32_t c = letterOf(source);
      any = true;
      if (c == '\n') break;
      if (c == '\r') {
        letters.skipIf('\n');
        break;
      }
      if (beyond) {
        // Nothing is converted here, so characters in lines that are dropped anyway cause no
        // reports about code page 437.
        visible = visible || (c != ' ' && c != '\t');
        continue;
      }
      // The test lets the line grow just past MAX_LINE_BYTES. That excess later shows that the
      // rest was not kept and cannot be quoted. Reading goes on to the line end, so the next line
      // starts correctly.
      if (line.size() > MAX_LINE_BYTES) continue;  // far past 80 columns: counted below as cut
      if (c == '\t') {
        tabs = true;
        // Fills up to the next multiple of 8: at 5 bytes 3 blanks are added, at 8 bytes another 8.
        // One byte is one column here, because the line is already in code page 437.
        line.append(8 - line.size() % 8, ' ');
        continue;
      }
      const Cp437Char converted = toCp437Char(c);
      if (!converted.exact)
        report(place(letters.line(), letters.column()) + ": " + missingCharacter(source, converted));
      line += converted.bytes;
    }
    // Has to come before the line is used, since an encoding error ends the reading just as the
    // end of the input does.
    if (text.error()) {
      report(*text.error());
      target("nichts geschrieben");
      return EXIT_NOTHING_WRITTEN;
    }
    if (ended && !any) break;
    // Set for blank lines and the ruler too. An input of blank lines alone is therefore not
    // "empty" and gives a text holding just the end byte.
    anything = true;
    ++lineNumber;
    if (beyond) {
      ++textLine;
      if (visible) {
        // Line numbers start at 1, so 0 can stand for "none yet". Only lines with visible content
        // move the two marks, so trailing blank lines past the limit are no loss to report.
        if (firstBeyond == 0) firstBeyond = lineNumber;
        lastBeyond = lineNumber;
      }
      continue;
    }
    const std::string where = "Zeile " + std::to_string(lineNumber);
    if (tabs) report(where + ": Tabulatoren durch Leerzeichen ersetzt (Tabstopp alle 8 Spalten)");
    std::string trimmed = withoutTrailingBlanks(line);
    const bool ruler = lineNumber == 1 && isRulerLine(trimmed);
    // Dropped before textLine is raised, so the ruler takes no text line from the 68, whether or
    // not it is kept.
    if (ruler && !job.ruler) continue;
    if (trimmed.size() > TEXT_COLUMNS) {
      report(where + " hat mehr als 80 Zeichen; es fehlt " +
             (trimmed.size() > MAX_LINE_BYTES
                  ? std::string("alles ab Spalte 81")
                  : quote(toUtf8(std::string_view(trimmed).substr(TEXT_COLUMNS)))));
      trimmed.resize(TEXT_COLUMNS);
    }
    if (ruler) {
      ok = write(out.stream(), trimmed + std::string(TEXT_LINE_END));
      continue;
    }
    ++textLine;
    if (trimmed.empty()) {
      // Blank lines count towards the 68 but wait here. For "A", two blank lines and "B", the two
      // line ends are written just before "B"; without "B" they are never written.
      ++pendingBlankLines;
      continue;
    }
    if (textLine > TEXT_LINES) {
      if (firstBeyond == 0) firstBeyond = lineNumber;
      lastBeyond = lineNumber;
      continue;
    }
    for (; pendingBlankLines > 0; --pendingBlankLines) ok = ok && write(out.stream(), TEXT_LINE_END);
    ok = ok && write(out.stream(), trimmed + std::string(TEXT_LINE_END));
  }
  if (!anything) {
    report("ist leer");
    target("nichts geschrieben");
    return EXIT_NOTHING_WRITTEN;
  }
  if (firstBeyond != 0) {
    report("Zeile " + std::to_string(firstBeyond) +
           (lastBeyond != firstBeyond ? " bis " + std::to_string(lastBeyond) : std::string()) +
           ": ein Text hat höchstens 68 Zeilen; was dort steht, fehlt in " + job.output.string());
  }
  // The length is given because the single character has no terminating zero after it.
  ok = ok && write(out.stream(), std::string_view(&END_BYTE, 1));
  if (!ok || !out.commit(problem)) {
    target(problem.empty() ? std::string("kann nicht geschrieben werden: ") + std::strerror(errno) : problem);
    target("nichts geschrieben");
    return EXIT_NOTHING_WRITTEN;
  }
  return EXIT_DONE;
}

}  // namespace zpa::daten
