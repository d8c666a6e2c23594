#pragma once
// A headless host for unit tests: keys come from a queue, sounds, dates,
// printer bytes and printer jobs are recorded. A blocking wait on an empty
// queue ends the run (RunEnded::KEYS_EXHAUSTED), so a routine that wants more
// keys than the test gave cannot hang.

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/Cp437.h"
#include "platform/Host.h"
#include "platform/Machine.h"

namespace zpa::test {

class TestHost : public Host {
 public:
  std::deque<Key> keys;             // for blocking waits (and typed ahead when ahead is set)
  std::deque<Key> typedAhead;       // seen by polls and waits
  std::vector<std::string> events;  // "beep", "tone HZ TICKS", "date Y-M-D"
  std::string printed;
  int status = 223;
  int failAfter = -1;     // printer fails with 57 after this many bytes; -1 never
  int printerOpens = 0;   // jobs begun on the printer channel
  int printerCloses = 0;  // jobs ended on it
  int closeResult = 0;    // what ending a job reports: 57 for a print spooler that refuses it
  int polls = 0;
  // Called once when the keys run out (it may change the disk and queue more keys),
  // so that a test can act in the middle of one visit of a screen.
  std::function<void()> whenKeysRunOut;

  Key waitKey() override {
    polls = 0;
    if (!typedAhead.empty()) {
      Key k = typedAhead.front();
      typedAhead.pop_front();
      return k;
    }
    if (keys.empty() && whenKeysRunOut) {
      const std::function<void()> act = std::move(whenKeysRunOut);
      whenKeysRunOut = nullptr;
      act();
    }
    if (keys.empty()) throw RunEnded{RunEnded::Why::KEYS_EXHAUSTED};
    Key k = keys.front();
    keys.pop_front();
    return k;
  }
  std::optional<Key> pollKey() override {
    if (!typedAhead.empty()) {
      Key k = typedAhead.front();
      typedAhead.pop_front();
      return k;
    }
    if (++polls > 100000) throw RunEnded{RunEnded::Why::STUCK};
    return std::nullopt;
  }
  void beep() override { events.push_back("beep"); }
  void tone(int hz, int ticks) override {
    events.push_back("tone " + std::to_string(hz) + " " + std::to_string(ticks));
  }
  void dateChanged(int y, int m, int d) override {
    events.push_back("date " + std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d));
  }
  int printerStatus(int) override { return status; }
  int openPrinter(PrinterJob, std::string_view) override {
    ++printerOpens;
    return 0;
  }
  int closePrinter() override {
    ++printerCloses;
    return closeResult;
  }
  int writePrinter(std::span<const std::uint8_t> bytes) override {
    for (auto b : bytes) {
      if (failAfter >= 0 && static_cast<int>(printed.size()) >= failAfter) return 57;
      printed.push_back(static_cast<char>(b));
    }
    return 0;
  }

  // Queue typed text (UTF-8, converted to CP437) and keys.
  TestHost& type(std::string_view utf8) {
    for (char c : cp437(utf8)) keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
    return *this;
  }
  TestHost& press(Key k) {
    keys.push_back(k);
    return *this;
  }
  TestHost& ahead(Key k) {
    typedAhead.push_back(k);
    return *this;
  }
};

inline Key enter() {
  return Key::character(13);
}
inline Key esc() {
  return Key::character(27);
}
inline Key tab() {
  return Key::character(9);
}
inline Key backspace() {
  return Key::character(8);
}
inline Key ext(std::uint8_t scan) {
  return Key::extended(scan);
}
inline Key fkey(int n) {
  return Key::extended(static_cast<std::uint8_t>(58 + n));
}

// A fresh, empty data directory under the system's temporary directory,
// removed when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zpa-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path = mkdtempPath(buffer.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::filesystem::path path;

  void write(const std::string& name, std::string_view bytes) const;
  std::string read(const std::string& name) const;

 private:
  static std::filesystem::path mkdtempPath(char* pattern);
};

// One screen row as UTF-8 (80 characters).
inline std::string screenRow(const Console& console, int row) {
  std::string cells;
  for (int c = 1; c <= SCREEN_COLUMNS; ++c) cells.push_back(static_cast<char>(console.charAt(row, c)));
  return toUtf8(cells);
}
// Columns from..to of a row as UTF-8.
inline std::string screenText(const Console& console, int row, int from, int to) {
  std::string cells;
  for (int c = from; c <= to; ++c) cells.push_back(static_cast<char>(console.charAt(row, c)));
  return toUtf8(cells);
}

}  // namespace zpa::test

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zpa::test {
inline void TempDir::write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(path / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
inline std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
inline std::filesystem::path TempDir::mkdtempPath(char* pattern) {
  char* made = ::mkdtemp(pattern);
  // Never fall back to a shared directory: the destructor removes what it names.
  if (made == nullptr) throw std::runtime_error("cannot create a temporary data directory");
  return std::filesystem::path(made);
}
// A row's text without the blanks at its end.
inline std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace zpa::test
