#pragma once
// The dialogue core on a headless PC over a fresh data directory, a small key
// notation for tables of cases, and screen readers.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "TestHost.h"
#include "dialog/DialogCore.h"
#include "platform/DiskFaults.h"
#include "platform/Machine.h"

namespace zpa::test {

// In a table of cases: no message on the line.
inline constexpr int NO_MESSAGE = 0;

inline MachineOptions rigOptions(const std::filesystem::path& directory, bool mono) {
  MachineOptions options;
  options.directory = directory;
  options.monochrome = mono;
  return options;
}

// Start-up's share of the dialogue core: the display detected, the page store
// in place, the cursor shape set and the message table loaded.
inline void startDialogs(DialogCore& core) {
  core.pages.detectDisplay();
  core.pages.pageStoreSegment = PAGE_STORE_SEGMENT;
  core.pc.console.setCursorShape(core.pages.normalCursor.start, core.pages.normalCursor.end);
  core.messages.loadMessages();
}

// The dialogue core as the program builds it, on a PC of its own.
struct DialogRig {
  DialogRig(TestHost& host, const std::filesystem::path& directory, bool mono = false)
      : pc(host, rigOptions(directory, mono)), core(pc) {
    pc.disk.useFileSystem(faults);
    startDialogs(core);
    configuration.messageAttribute = 1;
  }

  DiskFaults faults;  // before the PC, which uses it to the end
  Machine pc;
  DialogCore core;
  Configuration& configuration = core.configuration;
  ScreenPageStore& pages = core.pages;
  MessageLine& messages = core.messages;
  ErrorHandler& errors = core.errors;
  FieldEditor& fields = core.fields;
  Mask& mask = core.mask;
  MenuBar& menuBar = core.menuBar;
  FileDialogs& files = core.files;
};

// Keys in a readable notation: characters stand for themselves (UTF-8), and
// <Name> for the others: Enter Esc Tab Space BS S-Tab Left Right Up Down Home End
// PgUp PgDn Ins Del C-End C-Left C-Right C-F1..C-F10 F1..F10 Center lt
// key:N scan:N.
inline std::vector<Key> parseKeys(std::string_view notation) {
  struct Named {
    std::string_view name;
    Key key;
  };
  static const Named NAMED[] = {
      {"Enter", Key::character(13)},
      {"Esc", Key::character(27)},
      {"Tab", Key::character(9)},
      {"Space", Key::character(' ')},
      {"BS", Key::character(8)},
      {"lt", Key::character('<')},
      {"S-Tab", Key::extended(keys::SCAN_SHIFT_TAB)},
      {"Left", Key::extended(keys::SCAN_LEFT)},
      {"Right", Key::extended(keys::SCAN_RIGHT)},
      {"Up", Key::extended(keys::SCAN_UP)},
      {"Down", Key::extended(keys::SCAN_DOWN)},
      {"Home", Key::extended(keys::SCAN_HOME)},
      {"End", Key::extended(keys::SCAN_END)},
      {"PgUp", Key::extended(keys::SCAN_PGUP)},
      {"PgDn", Key::extended(keys::SCAN_PGDN)},
      {"Ins", Key::extended(keys::SCAN_INS)},
      {"Del", Key::extended(keys::SCAN_DEL)},
      {"C-End", Key::extended(keys::SCAN_CTRL_END)},
      {"C-Left", Key::extended(keys::SCAN_CTRL_LEFT)},
      {"C-Right", Key::extended(keys::SCAN_CTRL_RIGHT)},
      {"Center", Key::extended(keys::SCAN_CENTER)},
  };
  std::vector<Key> out;
  std::size_t i = 0;
  while (i < notation.size()) {
    if (notation[i] != '<') {
      std::size_t next = i + 1;
      while (next < notation.size() && (static_cast<unsigned char>(notation[next]) & 0xC0) == 0x80) ++next;
      for (char c : cp437(notation.substr(i, next - i)))
        out.push_back(Key::character(static_cast<std::uint8_t>(c)));
      i = next;
      continue;
    }
    const std::size_t close = notation.find('>', i);
    const std::string_view name = notation.substr(i + 1, close - i - 1);
    i = close + 1;
    bool found = false;
    for (const Named& n : NAMED) {
      if (n.name == name) {
        out.push_back(n.key);
        found = true;
      }
    }
    if (found) continue;
    if (name.starts_with("key:")) {
      out.push_back(Key::character(static_cast<std::uint8_t>(std::stoi(std::string(name.substr(4))))));
    } else if (name.starts_with("scan:")) {
      out.push_back(Key::extended(static_cast<std::uint8_t>(std::stoi(std::string(name.substr(5))))));
    } else if (name.starts_with("C-F")) {
      out.push_back(
          Key::extended(keys::functionKeyScan(keys::SCAN_CTRL_F1, std::stoi(std::string(name.substr(3))))));
    } else if (name.starts_with("F")) {
      out.push_back(
          Key::extended(keys::functionKeyScan(keys::SCAN_F1, std::stoi(std::string(name.substr(1))))));
    } else {
      ADD_FAILURE() << "unknown key <" << name << ">";
    }
  }
  return out;
}

// Runs work; true when it came back, false when it was still waiting for a
// key when the keys ran out.
inline bool returns(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.why, RunEnded::Why::KEYS_EXHAUSTED);
    return false;
  }
}

class DialogTest : public ::testing::Test {
 protected:
  TestHost host;
  TempDir dir;
  DialogRig rig{host, dir.path};

  Console& console() { return rig.pc.console; }
  void press(std::string_view notation) {
    for (Key k : parseKeys(notation)) host.keys.push_back(k);
  }
  // Writes text (UTF-8) in normal colours, the way a caller puts a field's value.
  void put(int row, int column, std::string_view utf8) {
    const std::string bytes = cp437(utf8);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      console().setCell(row, column + static_cast<int>(i), static_cast<std::uint8_t>(bytes[i]), 0x07);
    }
  }
  std::string text(int row, int from, int to) { return screenText(console(), row, from, to); }
  // What the message line shows, without trailing blanks (UTF-8).
  std::string messageLine() { return trimmed(text(MESSAGE_ROW, MESSAGE_COLUMN, 77)); }
  // A table message as the line shows it.
  std::string messageText(int n) { return trimmed(toUtf8(rig.messages.message(n).text)); }
  int beeps() const {
    int n = 0;
    for (const auto& e : host.events) n += e == "beep" ? 1 : 0;
    return n;
  }
  // Fills the page-store page with one letter in one attribute.
  void fillPage(int page, char letter, std::uint8_t attribute) {
    for (int cell = 0; cell < 2000; ++cell) {
      const auto offset = static_cast<std::uint16_t>(PAGE_SIZE * page + 2 * cell);
      rig.pc.memory.setByte(PAGE_STORE_SEGMENT, offset, static_cast<std::uint8_t>(letter));
      rig.pc.memory.setByte(PAGE_STORE_SEGMENT, static_cast<std::uint16_t>(offset + 1), attribute);
    }
  }
  std::vector<std::uint8_t> screenBytes() {
    const std::uint8_t* video = rig.pc.memory.data() + Memory::linear(rig.pc.console.videoSegment(), 0);
    return {video, video + PAGE_SIZE};
  }
};

}  // namespace zpa::test
