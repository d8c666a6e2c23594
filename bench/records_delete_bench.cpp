// What a record change costs now that it is written through a rollback journal:
// a delete in a file of 32 767 address records (8 MiB) moves the last record
// into the gap and rewrites the header, both as one change. Beside it, the
// alternative the journal was chosen over: writing the whole file anew and
// putting it in the old one's place. Both sync the file and the directory.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Disk.h"
#include "records/RecordFile.h"

namespace zpa {
namespace {

constexpr int LAST = MAX_RECORDS;

// A scratch directory beside the build, made once per benchmark.
struct Scratch {
  std::filesystem::path path;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zpa-bench-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Scratch() { std::filesystem::remove_all(path); }
};

std::string fullFile() {
  std::string header = headerText(LAST);
  header.resize(AddressRecord::LENGTH, ' ');
  std::string bytes = header + std::string(AddressRecord::LENGTH, ' ');
  bytes.reserve(static_cast<std::size_t>(LAST) * AddressRecord::LENGTH);
  for (int n = FIRST_DATA_RECORD; n <= LAST; ++n) {
    std::string record = "Herrn     Kunde " + std::to_string(n);
    record.resize(AddressRecord::LENGTH, ' ');
    bytes += record;
  }
  return bytes;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void BM_DeleteThroughTheJournal(benchmark::State& state) {
  Scratch dir;
  writeFile(dir.path / "KUNDEN.ADR", fullFile());
  Disk disk(dir.path);
  RecordFile file(disk);
  file.open(RecordKind::ADDRESS, "KUNDEN.ADR");
  file.readHeader();
  for (auto _ : state) {
    if (file.lastRecord <= FIRST_DATA_RECORD + 1) {
      state.SkipWithError("file used up");
      break;
    }
    if (file.deleteRecord(FIRST_DATA_RECORD) != 0) state.SkipWithError("delete failed");
  }
  file.closeReadOnly();
}
BENCHMARK(BM_DeleteThroughTheJournal)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_DeleteByReplacingTheWholeFile(benchmark::State& state) {
  Scratch dir;
  std::string bytes = fullFile();
  writeFile(dir.path / "KUNDEN.ADR", bytes);
  Disk disk(dir.path);
  int last = LAST;
  for (auto _ : state) {
    // The same delete, done on the whole file in memory and written anew.
    const auto length = static_cast<std::size_t>(AddressRecord::LENGTH);
    bytes.replace((FIRST_DATA_RECORD - 1) * length, length, bytes,
                  (static_cast<std::size_t>(last) - 1) * length, length);
    --last;
    std::string header = headerText(static_cast<std::int16_t>(last));
    header.resize(length, ' ');
    bytes.replace(0, length, header);
    int handle = 0;
    if (disk.open("KUNDEN.ADR", OpenMode::REPLACE, handle) != 0 || disk.write(handle, bytes) != 0 ||
        disk.close(handle) != 0) {
      state.SkipWithError("replacement failed");
    }
  }
}
BENCHMARK(BM_DeleteByReplacingTheWholeFile)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace zpa
