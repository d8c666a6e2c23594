// zpa-daten's convert command: a DOS-layout address file into a new file with
// room for five-digit postcodes. The old file is only read.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/Text.h"
#include "codepage/Cp437.h"
#include "daten/Commands.h"
#include "daten/InputFile.h"
#include "daten/JobOutput.h"
#include "daten/RecordFileCheck.h"
#include "daten/RecordFileImage.h"
#include "daten/RecordLayout.h"
#include "daten/Reports.h"

namespace zpa::daten {

namespace {

// Record n of the DOS layout in the five-digit layout: the postcode gets its
// fifth cell (blank), the town gives up its last one; nothing else moves.
std::string convertedRecord(const std::string& dos, long n, Reports& report) {
  const FieldLayout oldCode = AddressRecord::FIELDS[AddressRecord::POSTCODE];
  const FieldLayout oldTown = AddressRecord::FIELDS[AddressRecord::TOWN];
  const FieldLayout newCode = AddressRecord::FIVE_DIGIT_FIELDS[AddressRecord::POSTCODE];
  const FieldLayout newTown = AddressRecord::FIVE_DIGIT_FIELDS[AddressRecord::TOWN];
  const auto at = [](FieldLayout f) { return static_cast<std::size_t>(f.offset); };
  const auto width = [](FieldLayout f) { return static_cast<std::size_t>(f.width); };
  // Starting from a full copy carries over every cell outside the two fields.
  std::string record = dos;
  std::string code = dos.substr(at(oldCode), width(oldCode));
  code.resize(width(newCode), ' ');
  // Cut from dos, not from record, so that writing the widened postcode first cannot disturb the
  // town text.
  const std::string town = dos.substr(at(oldTown), width(oldTown));
  record.replace(at(newCode), width(newCode), code);
  record.replace(at(newTown), width(newTown), town.substr(0, width(newTown)));
  // Only a character in the last cell is lost, so a town that ends in a blank is shortened without
  // a report. The report is a notice: the record is still converted and written. It quotes the
  // town as it was and the part cut off.
  if (town.back() != ' ') {
    report(recordName(n) + ", Feld Ort: " + quote(toUtf8(withoutTrailingBlanks(town))) + " auf " +
           std::to_string(newTown.width) + " Zeichen gekürzt, es fehlt " +
           quote(toUtf8(town.substr(width(newTown)))));
  }
  return record;
}

}  // namespace

// Every check of the input comes before the output is opened, so a refused file ends with
// EXIT_NOTHING_WRITTEN without getting that far. Messages about the old file go through report,
// those about the new one through target.
int convertAddresses(const Job& job, std::ostream& err) {
  Reports report(err, job.input.string());
  Reports target(err, job.output.string());
  const RecordFormat& dosFormat = recordFormat(RecordKind::ADDRESS, AddressLayout::DOS);
  std::filesystem::path opened;
  const InputFile in =
      asTheProgramFindsIt(openInput(job.input, report, true, &opened), opened, dosFormat.length, report);
  if (!in) return EXIT_NOTHING_WRITTEN;
  // Gives the number of the last record, which later bounds the copying loop and goes into the new
  // header; without it there is nothing to convert.
  const auto lastRecord = checkRecordFile(in.get(), dosFormat, report);
  if (!lastRecord) return EXIT_NOTHING_WRITTEN;
  std::string header(static_cast<std::size_t>(AddressRecord::LENGTH), ' ');
  // The check above worked on the same stream, so the position is set back to the start before the
  // header is read.
  if (std::fseek(in.get(), 0, SEEK_SET) != 0 ||
      std::fread(header.data(), 1, header.size(), in.get()) != header.size()) {
    report(std::string("Lesefehler im Kopfsatz: ") + std::strerror(errno));
    return EXIT_NOTHING_WRITTEN;
  }
  // The mark in the header decides whether the file may be read as DOS layout at all. A file
  // already converted must stop here, since widening its postcode again would cut the town a
  // second time.
  const HeaderMark mark = headerMark(header);
  if (mark.layout == AddressLayout::FIVE_DIGIT) {
    report("hat schon Platz für fünfstellige Postleitzahlen; nichts umgestellt");
    return EXIT_NOTHING_WRITTEN;
  }
  if (mark.unknown) {
    // Read as DOS it might be another layout's records taken apart wrongly.
    report("Satz 1 (der Kopfsatz) trägt nach der Satzanzahl eine unbekannte Kennung; nichts umgestellt");
    return EXIT_NOTHING_WRITTEN;
  }

  OutputFile out(job.output, job.replace, true);
  if (!openOutput(out, opened, target)) return EXIT_NOTHING_WRITTEN;
  const RecordFormat& format = recordFormat(RecordKind::ADDRESS, AddressLayout::FIVE_DIGIT);
  // The header is built anew for the five-digit format instead of being copied, because the old
  // one does not carry that layout's mark.
  bool ok = write(out.stream(), headerRecord(format, *lastRecord));
  std::string record(header.size(), ' ');
  // Starts behind the header, which is record 1, and stops at the first failed write.
  for (long n = STANDARD_RECORD; ok && n <= *lastRecord; ++n) {
    // Records count from 1, so record 3 starts at 2 * LENGTH. A short read counts as an error too;
    // otherwise cells of the previous record could remain in the reused buffer.
    if (std::fseek(in.get(), (n - 1) * AddressRecord::LENGTH, SEEK_SET) != 0 ||
        std::fread(record.data(), 1, record.size(), in.get()) != record.size()) {
      report("Lesefehler in " + recordName(n) + ": " + std::strerror(errno));
      return importWroteNothing(target);
    }
    ok = write(out.stream(), convertedRecord(record, n, report));
  }
  // A failed write is not reported in the loop; ok carries it to finishImport, whose result
  // becomes the exit code.
  return finishImport(out, ok, target);
}

}  // namespace zpa::daten
