// Keys per second through the editor's loop on a headless PC: a mix of typing,
// cursor moves, scrolling, paging and line insertion and deletion, as a user
// writing a letter produces it. Everything but the key source is the program's
// own: page store, message line, editor area with its ruler.

#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "app/ProgramOwners.h"
#include "platform/Host.h"
#include "platform/Machine.h"

namespace zpa {
namespace {

// Plays a fixed list of keys, then Esc for ever; sounds are only counted.
class BenchHost : public Host {
 public:
  std::vector<Key> keys;
  std::size_t next = 0;
  long tones = 0;

  Key waitKey() override { return next < keys.size() ? keys[next++] : Key::character(keys::ESC); }
  std::optional<Key> pollKey() override { return std::nullopt; }
  void beep() override { ++tones; }
  void tone(int, int) override { ++tones; }
  void dateChanged(int, int, int) override {}
  int printerStatus(int) override { return 223; }
  int writePrinter(std::span<const std::uint8_t>) override { return 0; }
};

struct Rig {
  explicit Rig(BenchHost& host) : pc(host, MachineOptions{}), owners(pc) {
    DialogCore& d = owners.dialogs;
    d.pages.detectDisplay();
    d.pages.pageStoreSegment = PAGE_STORE_SEGMENT;
    d.messages.loadMessages();
    owners.setUpEditor();
    owners.editor.cursorHome();
    owners.editor.clearText();
    owners.ruler.applyRuler();
    owners.editor.drawEditorHeader();
  }
  Machine pc;
  ProgramOwners owners;
};

// One round of about a hundred keys; repeated, the cursor wanders over the
// whole text, scrolls at both ends and hits the margins now and then.
std::vector<Key> round() {
  using namespace keys;
  std::vector<Key> k;
  const auto type = [&k](std::string_view text) {
    for (char c : text) k.push_back(Key::character(static_cast<std::uint8_t>(c)));
  };
  const auto press = [&k](std::uint8_t scan, int times = 1) {
    for (int i = 0; i < times; ++i) k.push_back(Key::extended(scan));
  };
  type("Sehr geehrte Damen und Herren, anbei unser Angebot.");
  k.push_back(Key::character(ENTER));
  press(SCAN_DOWN, 3);
  press(SCAN_UP, 2);
  press(SCAN_PGDN);
  press(SCAN_F1 + 6);  // F7
  type("Zeile");
  press(SCAN_ALT_F1 + 3);  // Alt+F4
  press(SCAN_PGUP);
  press(SCAN_CTRL_RIGHT);
  press(SCAN_LEFT, 4);
  press(SCAN_DEL, 2);
  k.push_back(Key::character(BACKSPACE));
  press(SCAN_INS);
  type("neu ");
  press(SCAN_RIGHT, 3);
  press(SCAN_F1 + 4);  // F5
  press(SCAN_DOWN);
  press(SCAN_F1 + 5);  // F6
  press(SCAN_F1 + 7);  // F8
  press(SCAN_HOME);
  press(SCAN_END);
  press(SCAN_CTRL_LEFT);
  press(SCAN_CTRL_END);
  press(SCAN_CTRL_PGDN);
  press(SCAN_DOWN, 2);
  press(SCAN_CTRL_PGUP);
  press(SCAN_DOWN, 5);
  return k;
}

void BM_EditorKeys(benchmark::State& bench) {
  BenchHost host;
  const std::vector<Key> one = round();
  constexpr std::size_t KEYS = 100000;
  while (host.keys.size() < KEYS) host.keys.insert(host.keys.end(), one.begin(), one.end());
  host.keys.resize(KEYS);
  Rig rig(host);
  Editor& editor = rig.owners.editor;
  for (auto _ : bench) {
    host.next = 0;
    editor.editText();  // returns on the Esc after the last key
  }
  bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations()) *
                          static_cast<std::int64_t>(KEYS + 1));
  bench.counters["tones"] = static_cast<double>(host.tones);
}
BENCHMARK(BM_EditorKeys)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zpa
