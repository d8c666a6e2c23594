// zpa-daten's record export: a record file as CSV or as vCards.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "codepage/Cp437.h"
#include "daten/Commands.h"
#include "daten/Csv.h"
#include "daten/InputFile.h"
#include "daten/JobOutput.h"
#include "daten/RecordFileCheck.h"
#include "daten/RecordFileImage.h"
#include "daten/RecordLayout.h"
#include "daten/Reports.h"
#include "daten/Vcard.h"

namespace zpa::daten {

namespace {

// The CSV file's first line: the field names; the spreadsheet form begins
// with the byte order mark by which a spreadsheet knows UTF-8.
std::string csvHeading(const RecordFormat& format, Format form) {
  const bool spreadsheet = form == Format::SPREADSHEET;
  std::string line = spreadsheet ? "\xEF\xBB\xBF" : "";
  for (std::size_t i = 0; i < format.fields.size(); ++i)
    line += (i == 0 ? "" : spreadsheet ? ";" : ",") + csvQuoted(format.fields[i].name);
  return line + "\r\n";
}

bool readRecord(std::FILE* in, const RecordFormat& format, long n, std::string& record) {
  const auto length = static_cast<std::size_t>(format.length);
  return std::fseek(in, (n - 1) * format.length, SEEK_SET) == 0 &&
         std::fread(record.data(), 1, length, in) == length;
}

// A field's stored value without trailing blanks, CP437.
std::string storedValue(const FieldInfo& field, std::string_view record, long n, Reports& report) {
  std::string stored = withoutTrailingBlanks(
      record.substr(static_cast<std::size_t>(field.offset), static_cast<std::size_t>(field.width)));
  if (stored.find('\0') != std::string::npos) {
    report(recordName(n) + ", Feld " + std::string(field.name) +
           ": Byte 0 (beschädigt?) als Leerzeichen ausgegeben");
  }
  return stored;
}

// A number field's value stands bare, so that a spreadsheet takes it as a number.
std::string csvCell(const FieldInfo& field, const std::string& stored, const std::string& utf8Value, long n,
                    Reports& report) {
  if (field.decimals >= 0 && isNumberText(stored)) return stored;
  if (field.decimals >= 0 && !stored.empty()) {
    report(recordName(n) + ", Feld " + std::string(field.name) + ": " + quote(utf8Value) +
           " ist keine Zahl; als Text ausgegeben");
  }
  return csvQuoted(utf8Value);
}

// The spreadsheet form of a value: a number with the decimal comma.
std::string spreadsheetCell(const FieldInfo& field, const std::string& stored, const std::string& utf8Value,
                            long n, Reports& report) {
  if (field.decimals >= 0 && isNumberText(stored)) return spreadsheetField(stored, true);
  if (field.decimals >= 0 && !stored.empty()) {
    report(recordName(n) + ", Feld " + std::string(field.name) + ": " + quote(utf8Value) +
           " ist keine Zahl; als Text ausgegeben");
  }
  return spreadsheetField(utf8Value, false);
}

// Record n as the output has it: a CSV line or a vCard.
std::string exportedRecord(const Job& job, const RecordFormat& format, std::string_view record, long n,
                           VcardUids& uids, Reports& report) {
  std::vector<std::string> values(format.fields.size());
  std::string line;
  for (std::size_t i = 0; i < format.fields.size(); ++i) {
    const FieldInfo& field = format.fields[i];
    const std::string stored = storedValue(field, record, n, report);
    values[i] = toUtf8(stored);
    if (job.format == Format::CSV) {
      if (i > 0) line.push_back(',');
      line += csvCell(field, stored, values[i], n, report);
    } else if (job.format == Format::SPREADSHEET) {
      if (i > 0) line.push_back(';');
      line += spreadsheetCell(field, stored, values[i], n, report);
    }
  }
  if (job.format != Format::VCARD) return line + "\r\n";
  return addressVcard(values, uids.next(values, n == STANDARD_RECORD));
}

}  // namespace

int exportRecords(const Job& job, std::ostream& err) {
  Reports report(err, job.input.string());
  // What goes wrong with the output is said of the output.
  Reports target(err, job.output.empty() ? job.input.string() : job.output.string());
  const RecordKind kind = kindOfFile(job.input.string()).value_or(RecordKind::ADDRESS);
  std::filesystem::path opened;
  const InputFile in = asTheProgramFindsIt(openInput(job.input, report, true, &opened), opened,
                                           recordFormat(kind).length, report);
  if (!in) return EXIT_NOTHING_WRITTEN;
  const auto lastRecord = checkRecordFile(in.get(), recordFormat(kind), report);
  if (!lastRecord) return EXIT_NOTHING_WRITTEN;
  const RecordFormat& format = recordFormat(kind, addressLayout(in.get(), kind, report));

  OutputFile out(job.output, job.replace);
  if (!openOutput(out, opened, target)) return EXIT_NOTHING_WRITTEN;
  bool ok = job.format == Format::VCARD || write(out.stream(), csvHeading(format, job.format));
  std::string record(static_cast<std::size_t>(format.length), ' ');
  VcardUids uids(opened.filename().string());
  for (long n = job.standardRecord ? STANDARD_RECORD : FIRST_DATA_RECORD; ok && n <= *lastRecord; ++n) {
    if (!readRecord(in.get(), format, n, record)) {
      report("Lesefehler in " + recordName(n) + ": " + std::strerror(errno));
      return exportStopped(target, out.toStandardOutput());
    }
    ok = write(out.stream(), exportedRecord(job, format, record, n, uids, report));
  }
  return finishExport(out, ok, target);
}

}  // namespace zpa::daten
