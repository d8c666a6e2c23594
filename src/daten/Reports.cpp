/*
 * Builds the German phrases that several reports share and words the end of a failed job: the two
 * closing functions send their line through target and return the exit status, so a caller can
 * return their result directly.
 */
#include "daten/Reports.h"

#include "codepage/Cp437.h"
#include "daten/Commands.h"
#include "records/RecordFile.h"

namespace zpa::daten {

std::string inputName(const std::filesystem::path& input) {
  return input == "-" ? std::string("(Standardeingabe)") : input.string();
}

std::string quote(std::string_view utf8Text) {
  return "„" + std::string(utf8Text) + "“";
}

std::string counted(long long n, std::string_view one, std::string_view more) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : more);
}

// Numbers count from the standard record, so the record right after it is "Datensatz 1".
std::string recordName(long n) {
  return n == STANDARD_RECORD ? "Standardsatz" : "Datensatz " + std::to_string(n - STANDARD_RECORD);
}

// Empty bytes mean the character was dropped; otherwise they go back to UTF-8 for the report.
std::string missingCharacter(std::u32string_view source, const Cp437Char& written) {
  return describeCharacters(source) + " gibt es in Codepage 437 nicht; " +
         (written.bytes.empty() ? std::string("weggelassen")
                                : "ersetzt durch " + quote(toUtf8(written.bytes)));
}

int importWroteNothing(Reports& target) {
  target("nichts geschrieben");
  return EXIT_NOTHING_WRITTEN;
}

int exportStopped(Reports& target, bool toStandardOutput) {
  target(toStandardOutput ? "abgebrochen; was auf der Standardausgabe steht, ist unvollständig"
                          : "abgebrochen; nichts geschrieben");
  return EXIT_NOTHING_WRITTEN;
}

}  // namespace zpa::daten
