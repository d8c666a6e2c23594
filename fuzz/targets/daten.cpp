// zpa-daten, the exchange tool: its readers of CSV rows, of foreign texts and
// of the record files it exports. The first byte of an input picks the job,
// the rest is the file read.
#include <sstream>
#include <string_view>

#include "FuzzRig.h"
#include "daten/Commands.h"

namespace {
struct Choice {
  const char* input;
  const char* output;
  bool text;
  bool exporting;
  zpa::daten::Format format;
  bool standardRecord;
};
constexpr Choice CHOICES[] = {
    {"IN.CSV", "NEU.ADR", false, false, zpa::daten::Format::CSV, false},
    {"IN.CSV", "NEU.ART", false, false, zpa::daten::Format::CSV, true},
    {"IN.CSV", "NEU.TBS", false, false, zpa::daten::Format::CSV, false},
    {"IN.TXT", "NEU.TXT", true, false, zpa::daten::Format::CSV, false},
    {"ALT.ADR", "OUT.CSV", false, true, zpa::daten::Format::CSV, true},
    {"ALT.ART", "OUT.CSV", false, true, zpa::daten::Format::CSV, false},
    {"ALT.TBS", "OUT.CSV", false, true, zpa::daten::Format::CSV, false},
    {"ALT.ADR", "OUT.VCF", false, true, zpa::daten::Format::VCARD, false},
    {"ALT.TXT", "OUT.TXT", true, true, zpa::daten::Format::CSV, false},
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zpa::fuzz::DataDirectory dir;
  if (size == 0) return 0;
  const Choice& choice = CHOICES[data[0] % std::size(CHOICES)];
  dir.write(choice.input, zpa::fuzz::bytesOf(data + 1, size - 1));
  zpa::daten::Job job;
  job.input = dir.path() / choice.input;
  job.output = dir.path() / choice.output;
  job.format = choice.format;
  job.standardRecord = choice.standardRecord;
  job.replace = true;
  std::ostringstream err;
  if (choice.text) {
    (void)(choice.exporting ? zpa::daten::exportText(job, err) : zpa::daten::importText(job, err));
  } else {
    (void)(choice.exporting ? zpa::daten::exportRecords(job, err) : zpa::daten::importRecords(job, err));
  }
  return 0;
}
