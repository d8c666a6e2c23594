// Keys per second through the whole office program as zpa-replay runs it: a
// 100 000-key script that opens the editor from the main menu (3, Enter, Enter)
// and types, scrolls, pages and inserts and deletes lines, then leaves the
// program. Runs in-process; bench/replay_editor.sh measures the binary.
//
// The data directory is prepared next to the build: the screen images from
// BUILD/screens and the demo files written by BUILD/tools/mkdemo, BUILD being
// the folder above this executable's (or ZPA_BUILD_DIR).

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "TestHost.h"
#include "host/replay/Replay.h"
#include "host/replay/Script.h"

extern char** environ;

namespace zpa::replay {
namespace {

namespace fs = std::filesystem;

// One round of exactly 100 keys; bench/replay_editor.sh types the same.
constexpr std::string_view ROUND =
    "Lorem ipsum dolor sit amet, consectetur.<Enter><F7>zweite Zeile<Down*5><Up*3><PgDn><PgUp>"
    "<Ins>xyz<Ins><Del*3><BS*2><C-End><F8><Home><End><C-PgDn><C-PgUp><C-Right><C-Left>"
    "<Right*10><Left*5><Tab><S-Tab><Enter>";
constexpr int ROUNDS = 1000;

std::string editorScript() {
  std::string script = "3<Enter><Enter>";
  for (int i = 0; i < ROUNDS; ++i) script += ROUND;
  // Leave the editor, the text menu (answering the question about saving) and the program.
  script += "<Esc><Esc>j<Enter>0<Enter>";
  return script;
}

fs::path buildDirectory() {
  if (const char* set = std::getenv("ZPA_BUILD_DIR")) return set;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

bool prepareData(const fs::path& data) {
  const fs::path build = buildDirectory();
  std::error_code ec;
  for (const char* image : {"START.ZPA", "MEM.ZPA"}) {
    fs::copy_file(build / "screens" / image, data / image, fs::copy_options::overwrite_existing, ec);
    if (ec) return false;
  }
  std::string mkdemo = (build / "tools" / "mkdemo").string();
  std::string directory = data.string();
  std::array<char*, 3> argv = {mkdemo.data(), directory.data(), nullptr};
  pid_t child = 0;
  int status = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ReplayEditorScript(benchmark::State& state) {
  test::TempDir data;
  if (!prepareData(data.path)) {
    state.SkipWithError("cannot prepare the data directory (build mkdemo and the screens first)");
    return;
  }
  const ParseResult script = parseScript(editorScript());
  if (script.error) {
    state.SkipWithError(script.error->message.c_str());
    return;
  }
  ReplayOptions options;
  options.directory = data.path;
  options.date = CalendarDay{1990, 6, 1};
  std::ostream discard(nullptr);  // snapshots and events are thrown away
  long keys = 0;
  for (auto _ : state) {
    const RunOutcome outcome = runReplay(options, script.steps, discard);
    if (outcome.why != RunEnded::Why::ENDED) {
      state.SkipWithError("the script did not end the program");
      return;
    }
    keys += outcome.keysTaken;
  }
  state.SetItemsProcessed(keys);
  state.counters["keys/s"] = benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayEditorScript)->Unit(benchmark::kMillisecond);

void BM_ParseEditorScript(benchmark::State& state) {
  const std::string text = editorScript();
  for (auto _ : state) {
    const ParseResult script = parseScript(text);
    benchmark::DoNotOptimize(script.steps.data());
  }
  state.SetBytesProcessed(static_cast<long>(state.iterations()) * static_cast<long>(text.size()));
}
BENCHMARK(BM_ParseEditorScript)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zpa::replay
