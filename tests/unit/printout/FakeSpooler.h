#pragma once
// PATH pointing at a directory of stand-ins for the spooler's tools, for the
// life of the object: tests/unit/printout/fake-lp as lp, and an lpstat with a
// given answer.

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TestHost.h"

namespace zpa {

inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FakeSpooler {
 public:
  FakeSpooler() {
    for (const char* name : {"PATH", "FAKE_LP_JOBS", "FAKE_LP_STATUS", "FAKE_LP_MESSAGE", "FAKE_LP_READ"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ::setenv("PATH", tools.path.c_str(), 1);
    ::setenv("FAKE_LP_JOBS", (jobs.path / "jobs").c_str(), 1);
  }
  ~FakeSpooler() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  FakeSpooler(const FakeSpooler&) = delete;
  FakeSpooler& operator=(const FakeSpooler&) = delete;

  // An lp that keeps its arguments and its job, says message on standard error
  // and exits with status.
  void lp(int status, const std::string& message = "") {
    std::filesystem::create_symlink(FAKE_LP, tools.path / "lp");
    ::setenv("FAKE_LP_STATUS", std::to_string(status).c_str(), 1);
    ::setenv("FAKE_LP_MESSAGE", message.c_str(), 1);
  }
  // The lp from now on reads only that many bytes of its job and stops.
  void lpReadsOnly(long bytes) { ::setenv("FAKE_LP_READ", std::to_string(bytes).c_str(), 1); }
  // An lp or lpstat that never answers, as a spooler stopped with kill -STOP.
  void hangs(const char* tool) {
    const auto file = tools.path / tool;
    std::filesystem::remove(file);
    std::ofstream(file) << "#!/bin/sh\nPATH=/usr/bin:/bin\nexec sleep 600\n";
    ::chmod(file.c_str(), 0755);
  }
  void lpstat(const std::string& answer) {
    const auto file = tools.path / "lpstat";
    std::filesystem::remove(file);
    std::ofstream(file) << "#!/bin/sh\nprintf '" << answer << "\\n'\n";
    ::chmod(file.c_str(), 0755);
  }

  // The jobs lp was given (its standard input), with their arguments one a
  // line, sorted by the job. The time in a job's title reads "<Zeit>".
  std::vector<std::pair<std::string, std::string>> received() const {
    std::vector<std::pair<std::string, std::string>> result;
    if (!std::filesystem::exists(jobs.path / "jobs")) return result;
    for (const auto& entry : std::filesystem::directory_iterator(jobs.path / "jobs")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("job.", 0) != 0) continue;
      const std::string args = readFile(jobs.path / "jobs" / ("args." + name.substr(4)));
      static const std::regex TIME(R"(Ausdruck vom \d\d\.\d\d\.\d{4} \d\d:\d\d\n)");
      result.emplace_back(readFile(entry.path()), std::regex_replace(args, TIME, "Ausdruck vom <Zeit>\n"));
    }
    std::sort(result.begin(), result.end());
    return result;
  }

  test::TempDir tools;
  test::TempDir jobs;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace zpa
