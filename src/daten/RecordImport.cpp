#include "daten/RecordImport.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/Settings.h"
#include "daten/Csv.h"
#include "daten/FieldMapping.h"
#include "daten/ImportedValues.h"
#include "daten/InputFile.h"
#include "daten/JobOutput.h"
#include "daten/RecordLayout.h"
#include "daten/Utf8Input.h"
#include "daten/VcardReader.h"
#include "platform/Disk.h"

namespace zpa::daten {

namespace {

constexpr int MAX_DATA_RECORDS = MAX_RECORDS - STANDARD_RECORD;

// The record file as it is written: the header first with no data records,
// the standard record (blank unless the input gives it), the data records,
// and the header's count last, once every record is there.
class RecordFileWriter {
 public:
  RecordFileWriter(std::FILE* out, const RecordFormat& format, bool standardFromInput)
      : out_(out),
        format_(format),
        length_(static_cast<std::size_t>(format.length)),
        standardPending_(standardFromInput) {}

  bool start() {
    const bool ok = write(out_, headerRecord(format_, STANDARD_RECORD));
    return standardPending_ ? ok : ok && write(out_, blank());
  }
  // The next record is the standard record.
  bool standardPending() const { return standardPending_; }
  // What reports call the next record.
  std::string nextName() const {
    return recordName(standardPending_ ? STANDARD_RECORD : STANDARD_RECORD + dataRecords_ + 1);
  }
  bool full() const { return !standardPending_ && dataRecords_ == MAX_DATA_RECORDS; }
  bool put(const std::string& record) {
    if (standardPending_) {
      standardPending_ = false;
    } else {
      ++dataRecords_;
    }
    return write(out_, record);
  }
  // The standard record stays blank.
  bool skipStandard() {
    if (!standardPending_) return true;
    standardPending_ = false;
    return write(out_, blank());
  }
  bool finish() {
    return skipStandard() && std::fseek(out_, 0, SEEK_SET) == 0 &&
           write(out_, headerRecord(format_, static_cast<std::int16_t>(STANDARD_RECORD + dataRecords_)));
  }

 private:
  std::string blank() const { return std::string(length_, ' '); }
  std::FILE* out_;
  const RecordFormat& format_;
  std::size_t length_;
  bool standardPending_;
  int dataRecords_ = 0;
};

// The first row, which names the columns; nothing, reported, when there is none.
std::optional<SourceRow> readHeading(RowSource& source, Reports& report) {
  SourceRow heading;
  if (source.next(heading)) return heading;
  report(source.error() ? *source.error()
                        : std::string("ist leer; die erste Zeile muss die Feldnamen enthalten"));
  return std::nullopt;
}

// A row with more or fewer cells than the first row has is left out: its cells
// cannot be told apart.
bool hasHeadingsCells(const SourceRow& row, const SourceRow& heading, bool standardPending, Reports& report) {
  if (row.fieldCount == heading.fieldCount) return true;
  report(place(row.line, static_cast<long>(std::min(row.fieldCount, heading.fieldCount) + 1)) + ": " +
         std::to_string(row.fieldCount) + (row.fieldCount == 1 ? " Feld" : " Felder") +
         ", die Kopfzeile hat " + std::to_string(heading.fieldCount) + "; die Zeile wird übergangen" +
         (standardPending ? ", der Standardsatz bleibt leer" : ""));
  return false;
}

void reportTooMany(const SourceRow& row, Reports& report) {
  report(place(row.line, 1) + ": mehr als " + std::to_string(MAX_DATA_RECORDS) +
         " Datensätze fasst eine zPA-Datei nicht");
}

// "Datensatz 17 (Zeile 18)": the record, and the line it begins on where that
// is another number.
std::string rowPlace(const std::string& record, const SourceRow& row) {
  const bool sameNumber = record == "Datensatz " + std::to_string(row.line);
  return row.line > 0 && !sameNumber ? record + " (Zeile " + std::to_string(row.line) + ")" : record;
}

// The layout of a new address file: as asked, or as the settings file of the
// directory it goes to chooses (a problem with that file is said and changes nothing).
AddressLayout importLayout(const Job& job, Reports& target) {
  if (job.postcodeDigits != 0) return newAddressLayout(job.postcodeDigits);
  std::filesystem::path directory = job.output.parent_path();
  if (directory.empty()) directory = ".";
  Settings settings;
  // A directory that is not there is reported when the file cannot be made.
  std::error_code error;
  if (std::filesystem::is_directory(directory, error)) {
    Disk disk(directory);
    for (const std::string& problem : settings.load(disk)) target(problem);
  }
  return newAddressLayout(settings.postcodeDigits());
}

}  // namespace

int importRows(RowSource& source, const Job& job, Reports& report, Reports& target) {
  const RecordKind kind = kindOfFile(job.output.string()).value_or(RecordKind::ADDRESS);
  const RecordFormat& format =
      recordFormat(kind, kind == RecordKind::ADDRESS ? importLayout(job, target) : AddressLayout::DOS);
  const auto heading = readHeading(source, report);
  if (!heading) return importWroteNothing(target);
  const auto mapping = mapColumns(format, *heading, report, job.columns);
  if (!mapping) return importWroteNothing(target);

  OutputFile out(job.output, job.replace, true);
  if (!openOutput(out, job.input == "-" ? std::nullopt : std::optional(job.input), target)) {
    return EXIT_NOTHING_WRITTEN;
  }
  RecordFileWriter records(out.stream(), format, job.standardRecord);
  bool ok = records.start();
  SourceRow row;
  while (ok && source.next(row)) {
    if (row.blank()) continue;
    if (!hasHeadingsCells(row, *heading, records.standardPending(), report)) {
      ok = records.skipStandard();
      continue;
    }
    if (records.full()) {
      reportTooMany(row, report);
      return importWroteNothing(target);
    }
    ok = records.put(importedRecord(format, *mapping, row, rowPlace(records.nextName(), row),
                                    records.standardPending(), report));
  }
  if (source.error()) {
    report(*source.error());
    return importWroteNothing(target);
  }
  ok = ok && records.finish();
  return finishImport(out, ok, target);
}

int importRecords(const Job& job, std::ostream& err) {
  Reports report(err, inputName(job.input));
  Reports target(err, job.output.string());
  const InputFile in = openInput(job.input, report, false);
  if (!in) return EXIT_NOTHING_WRITTEN;
  ByteInput bytes(in.get());
  // A vCard file is told by its content: address books name them as they like.
  if (looksLikeVcard(bytes.ahead())) {
    if (kindOfFile(job.output.string()) != RecordKind::ADDRESS) {
      report("ist eine vCard-Datei; vCards lassen sich nur in eine Adressdatei (.ADR) einlesen");
      return importWroteNothing(target);
    }
    if (job.separator != 0 || job.encoding != TextEncoding::FIND_OUT || !job.columns.empty())
      report(
          "ist eine vCard-Datei; --separator, --encoding und --column gelten nur für CSV und bleiben "
          "unbeachtet");
    VcardReader cards(bytes, report);
    return importRows(cards, job, report, target);
  }
  Utf8Input text(bytes, job.encoding, &report);
  CsvReader csv(text, job.separator, &report);
  return importRows(csv, job, report, target);
}

}  // namespace zpa::daten
