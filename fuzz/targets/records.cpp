// Record files of one kind (RECORD_KIND: 1 addresses, 2 articles, 4 text
// blocks): the record file's reader over every record the header counts (up
// to a bound), then the maintenance screen opened on the file and left with Esc.
#include "FuzzRig.h"
#include "records/RecordFile.h"

namespace {
constexpr auto KIND = static_cast<zpa::RecordKind>(RECORD_KIND);
constexpr std::int16_t RECORDS_READ = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& program = zpa::fuzz::startedProgram();
  const std::string name = "FUZZ" + std::string(zpa::recordExtension(KIND));
  program.dir.write(name, zpa::fuzz::bytesOf(data, size));
  program.run([&] {
    zpa::RecordFile file(program.pc.disk);
    if (file.open(KIND, name) != 0) return;
    if (file.readHeader() == 0) {
      for (std::int16_t n = 1; n <= file.lastRecord && n <= RECORDS_READ; ++n) {
        if (file.readRecord(n) != 0) break;
        (void)file.headerView();
      }
      (void)zpa::headerValue(file.headerView());
    }
    file.closeReadOnly();
  });
  // The screen shows the file's first record; Esc leaves it.
  program.parts.recordFiles.rememberFile(KIND, "FUZZ", 0);
  program.host.keys.push_back(zpa::Key::character(27));
  program.run([&] { program.parts.records.maintainRecords(KIND); });
  program.dir.write(name, "");
  return 0;
}
