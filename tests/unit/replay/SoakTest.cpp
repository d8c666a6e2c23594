// 100 000 random keys, the same ones every time (the seed is fixed; ZPA_SOAK_SEED
// picks another), through the whole program. Whenever the program ends itself
// it starts again with the keys that are left, so every screen it can reach by
// chance gets its share. Now and then the disk turns write-protected or full
// and back, so the error handling gets its share too. The run must end by
// using up its keys: no crash, no sanitizer report, no loop that polls for a
// key that never comes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "DemoFiles.h"
#include "TestHost.h"
#include "host/replay/Replay.h"

namespace zpa::replay {
namespace {

namespace fs = std::filesystem;

constexpr long SOAK_KEYS = 100000;
constexpr unsigned DEFAULT_SEED = 19900501;

void prepareDataDirectory(const fs::path& directory) {
  for (const auto& entry : fs::directory_iterator(directory)) fs::remove_all(entry.path());
  for (const char* image : {"START.ZPA", "MEM.ZPA"}) {
    fs::copy_file(fs::path(ZPA_SCREENS_DIR) / image, directory / image);
  }
  for (const auto& file : tools::demoFiles()) {
    std::ofstream out(directory / file.name, std::ios::binary);
    out << file.bytes;
  }
}

// Keys in rough proportion to how a user presses them: mostly text, digits
// and Enter, then cursor keys, function keys and Alt combinations; Esc rarely,
// so that the walk gets deep into the screens before it leaves them.
std::vector<Step> randomSteps(unsigned seed, long count) {
  std::vector<Key> common;
  for (char c = 'a'; c <= 'z'; ++c) common.push_back(Key::character(static_cast<std::uint8_t>(c)));
  for (char c = '0'; c <= '9'; ++c) {
    common.push_back(Key::character(static_cast<std::uint8_t>(c)));
    common.push_back(Key::character(static_cast<std::uint8_t>(c)));
  }
  for (const char* c = "AMZ  .,-jn\x84\x94\x81\xE1\x15"; *c != '\0'; ++c) {
    common.push_back(Key::character(static_cast<std::uint8_t>(*c)));
  }
  for (int i = 0; i < 6; ++i) common.push_back(Key::character(keys::ENTER));
  std::vector<Key> moves = {Key::character(keys::TAB),           Key::character(keys::BACKSPACE),
                            Key::extended(keys::SCAN_UP),        Key::extended(keys::SCAN_DOWN),
                            Key::extended(keys::SCAN_LEFT),      Key::extended(keys::SCAN_RIGHT),
                            Key::extended(keys::SCAN_HOME),      Key::extended(keys::SCAN_END),
                            Key::extended(keys::SCAN_PGUP),      Key::extended(keys::SCAN_PGDN),
                            Key::extended(keys::SCAN_INS),       Key::extended(keys::SCAN_DEL),
                            Key::extended(keys::SCAN_CENTER),    Key::extended(keys::SCAN_SHIFT_TAB),
                            Key::extended(keys::SCAN_CTRL_LEFT), Key::extended(keys::SCAN_CTRL_RIGHT),
                            Key::extended(keys::SCAN_CTRL_END),  Key::extended(keys::SCAN_CTRL_HOME),
                            Key::extended(keys::SCAN_CTRL_PGUP), Key::extended(keys::SCAN_CTRL_PGDN)};
  std::vector<Key> commands;
  for (int f = 0; f < 10; ++f) {
    for (int base :
         {keys::SCAN_F1, keys::SCAN_F1, keys::SCAN_SHIFT_F1, keys::SCAN_CTRL_F1, keys::SCAN_ALT_F1}) {
      commands.push_back(Key::extended(static_cast<std::uint8_t>(base + f)));
    }
  }
  for (char c = 'A'; c <= 'Z'; ++c) commands.push_back(Key::extended(keys::altLetterScan(c)));

  std::mt19937 random(seed);
  std::uniform_int_distribution<int> percent(0, 99);
  const auto pick = [&random](const std::vector<Key>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  std::uniform_int_distribution<long> budget(0, 4000);
  std::vector<Step> steps;
  steps.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    if (percent(random) == 0 && percent(random) < 40) {
      // A disk fault from here on, or its end.
      const int which = percent(random);
      if (which < 25) {
        steps.emplace_back(SetStep{SetStep::What::WRITE_PROTECT, 1});
      } else if (which < 50) {
        steps.emplace_back(SetStep{SetStep::What::DISK_FULL_AFTER, budget(random)});
      } else {
        steps.emplace_back(SetStep{which < 75 ? SetStep::What::WRITE_PROTECT : SetStep::What::DISK_FULL_AFTER,
                                   which < 75 ? std::optional<long>(0) : std::nullopt});
      }
    }
    const int p = percent(random);
    KeyStep step;
    if (p < 55) {
      step.key = pick(common);
    } else if (p < 80) {
      step.key = pick(moves);
    } else if (p < 95) {
      step.key = pick(commands);
    } else if (p < 98) {
      step.key = Key::character(keys::ESC);
    } else {
      // Typed ahead: what a poll sees (the printout's Esc test, the error handler's flush).
      step.key = percent(random) < 50 ? Key::character(keys::ESC) : pick(common);
      step.typedAhead = true;
    }
    steps.push_back(step);
  }
  return steps;
}

TEST(Soak, RandomKeysRunOutWithoutACrashOrAHang) {
  const char* seedSetting = std::getenv("ZPA_SOAK_SEED");
  const unsigned seed =
      seedSetting ? static_cast<unsigned>(std::strtoul(seedSetting, nullptr, 10)) : DEFAULT_SEED;
  const std::vector<Step> steps = randomSteps(seed, SOAK_KEYS);

  test::TempDir data;
  prepareDataDirectory(data.path);
  ReplayOptions options;
  options.directory = data.path;
  options.date = CalendarDay{1990, 5, 1};

  long used = 0;         // keys
  std::size_t done = 0;  // steps
  int runs = 0;
  int runsWithoutKeys = 0;
  while (done < steps.size()) {
    std::ostringstream out;
    const RunOutcome outcome = runReplay(options, std::span(steps).subspan(done), out);
    ++runs;
    ASSERT_NE(outcome.why, RunEnded::Why::STUCK)
        << "seed " << seed << ", key " << used + outcome.keysTaken << " of " << SOAK_KEYS << ":\n"
        << out.str();
    used += outcome.keysTaken;
    done += outcome.stepsDone;
    if (outcome.why == RunEnded::Why::KEYS_EXHAUSTED) break;
    // A run that takes no key at all cannot start: the walk has spoilt the data
    // directory (a configuration it cannot read, say). Start again from fresh files.
    if (outcome.keysTaken == 0) {
      ASSERT_LT(++runsWithoutKeys, 2) << "the program does not start on fresh files:\n" << out.str();
      prepareDataDirectory(data.path);
    } else {
      runsWithoutKeys = 0;
    }
  }
  EXPECT_EQ(used, SOAK_KEYS);
  RecordProperty("runs", runs);
}

}  // namespace
}  // namespace zpa::replay
