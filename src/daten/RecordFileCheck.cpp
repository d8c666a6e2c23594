/*
 * Decides, before the export reads its records, whether an opened stream holds a record file and
 * how far it may be read. checkRecordFile takes the size from the descriptor, reads record 1 from
 * the stream's current position and weighs the count in it against that size; its result is the
 * last record the export loop asks for. addressLayout goes back to the start for record 1, so it
 * can run after that check has moved the stream. A failed check is reported and ends the job,
 * while a doubtful layout falls back to DOS and lets it go on.
 */
#include "daten/RecordFileCheck.h"

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace zpa::daten {

namespace {

// The size of a record file that can be read from its start to its end.
std::optional<long long> regularFileSize(std::FILE* in, Reports& report) {
  struct stat info {};
  if (::fstat(::fileno(in), &info) != 0 || !S_ISREG(info.st_mode)) {
    report("ist keine gewöhnliche Datei");
    return std::nullopt;
  }
  return info.st_size;
}

// The last record's number that record 1 (the header) names, when the file holds that many.
std::optional<std::int16_t> checkedLastRecord(const RecordFormat& format, std::string_view header,
                                              long long size, Reports& report) {
  const std::string title(format.title);
  const std::string_view view = header.substr(0, static_cast<std::size_t>(headerViewLength(format.kind)));
  const std::int16_t lastRecord = headerValue(view);
  // Without a digit there is no count to judge, so this is told apart from a count that is merely
  // too small.
  if (view.find_first_of("0123456789") == std::string_view::npos) {
    report("Satz 1 (der Kopfsatz) nennt keine Satzanzahl; ist das eine " + title + "?");
    return std::nullopt;
  }
  if (lastRecord < STANDARD_RECORD) {
    report("der Kopfsatz nennt " + counted(lastRecord, "Satz", "Sätze") + "; eine " + title +
           " hat mindestens 2 (Kopfsatz und Standardsatz)");
    return std::nullopt;
  }
  // With records of 100 bytes, a count of 3 needs 300 bytes: a file of 299 is refused, one of 350
  // passes and its surplus stays unread. The product is formed as long long, the type of the size.
  if (static_cast<long long>(lastRecord) * format.length > size) {
    report("der Kopfsatz nennt " + std::to_string(lastRecord) + " Sätze zu " + std::to_string(format.length) +
           " Bytes, die Datei hat aber nur " + std::to_string(size) +
           " Bytes: sie ist abgeschnitten, beschädigt oder keine " + title);
    return std::nullopt;
  }
  return lastRecord;
}

}  // namespace

std::optional<std::int16_t> checkRecordFile(std::FILE* in, const RecordFormat& format, Reports& report) {
  const auto size = regularFileSize(in, report);
  if (!size) return std::nullopt;
  if (*size == 0) {
    report("ist leer; eine " + std::string(format.title) + " beginnt mit dem Kopfsatz und dem Standardsatz");
    return std::nullopt;
  }
  const auto length = static_cast<std::size_t>(format.length);
  std::string header(length, ' ');
  if (std::fread(header.data(), 1, length, in) != length) {
    report("ist mit " + counted(*size, "Byte", "Bytes") + " kürzer als ein Satz (" + std::to_string(length) +
           " Bytes); ist das eine " + std::string(format.title) + "?");
    return std::nullopt;
  }
  return checkedLastRecord(format, header, *size, report);
}

AddressLayout addressLayout(std::FILE* in, RecordKind kind, Reports& report) {
  if (kind != RecordKind::ADDRESS) return AddressLayout::DOS;
  std::string header(static_cast<std::size_t>(AddressRecord::LENGTH), ' ');
  if (std::fseek(in, 0, SEEK_SET) != 0 || std::fread(header.data(), 1, header.size(), in) != header.size())
    return AddressLayout::DOS;
  const HeaderMark mark = headerMark(header);
  if (mark.unknown) {
    report(
        "Satz 1 (der Kopfsatz) trägt nach der Satzanzahl eine unbekannte Kennung; gelesen wie eine "
        "DOS-Adressdatei (Postleitzahl mit vier Ziffern)");
  }
  return mark.layout;
}

}  // namespace zpa::daten
