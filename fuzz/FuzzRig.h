#pragma once
// What the office program's fuzz targets share: a data directory of the
// process's own, a host without a user, and the program's parts started up in
// that directory, so that each reader runs in the state it meets in the
// program. Built once per process; each input only rewrites the file it feeds.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/ProgramOwners.h"
#include "platform/Host.h"
#include "platform/Machine.h"

namespace zpa::fuzz {

// The bytes libFuzzer hands over, as text of the disk's bytes.
inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

class DataDirectory {
 public:
  DataDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zpa-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~DataDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  DataDirectory(const DataDirectory&) = delete;
  DataDirectory& operator=(const DataDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path path_;
};

// Nobody at the keyboard: the keys queued for an input, then the end of the run.
class QuietHost : public Host {
 public:
  std::deque<Key> keys;
  Key waitKey() override {
    polls_ = 0;
    if (keys.empty()) throw RunEnded{RunEnded::Why::KEYS_EXHAUSTED};
    const Key k = keys.front();
    keys.pop_front();
    return k;
  }
  std::optional<Key> pollKey() override {
    if (++polls_ > 10000) throw RunEnded{RunEnded::Why::STUCK};
    return std::nullopt;
  }
  void beep() override {}
  void tone(int, int) override {}
  void dateChanged(int, int, int) override {}
  int printerStatus(int) override { return 223; }
  int writePrinter(std::span<const std::uint8_t>) override { return 0; }

 private:
  int polls_ = 0;
};

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program after its start-up, in a directory with the screen images and a
// configuration naming FUZZ.ADR, FUZZ.ART and FUZZ.TBS as the standard files.
struct StartedProgram {
  StartedProgram() {
    const std::filesystem::path screens = ZPA_SCREENS_DIR;
    for (const char* image : {"START.ZPA", "MEM.ZPA"}) dir.write(image, fileBytes(screens / image));
    dir.write("CONFIG.ZPA", "FUZZ.ADR\r\nFUZZ.ART\r\nFUZZ.TBS\r\n .19 \r\n 0 \r\n 1 \r\n\x1A");
    parts.startUp();
  }

  // Runs one step of the program; the end of the run (keys exhausted, a loop
  // that waits for a key) only ends the step.
  template <typename Step>
  void run(Step&& step) {
    try {
      step();
    } catch (const RunEnded&) {
    }
    host.keys.clear();
  }

  DataDirectory dir;
  QuietHost host;
  // 1995: no date prompt at start-up.
  Machine pc{host, MachineOptions{.directory = dir.path(), .year = 1995}};
  ProgramOwners parts{pc};  // the program as Program builds it
};

inline StartedProgram& startedProgram() {
  static StartedProgram program;
  return program;
}

}  // namespace zpa::fuzz
