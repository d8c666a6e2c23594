#pragma once
// The editor area on a headless PC: the whole program built as it builds itself,
// started as the program does, and helpers to type keys and to read the
// window, the text buffer and the sounds.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "ProgramRig.h"
#include "TestHost.h"

namespace zpa::test {

using EditorRig = ProgramRig;

inline Key altF(int n) {
  return Key::extended(static_cast<std::uint8_t>(keys::SCAN_ALT_F1 + n - 1));
}
inline Key scan(std::uint8_t code) {
  return Key::extended(code);
}
inline Key ch(char c) {
  return Key::character(static_cast<std::uint8_t>(c));
}

class EditorTest : public ::testing::Test {
 protected:
  TestHost host;
  TempDir dir;
  MachineOptions options;
  std::unique_ptr<EditorRig> rig_;

  EditorRig& rig() {
    if (!rig_) {
      options.directory = dir.path;
      rig_ = std::make_unique<EditorRig>(host, options);
    }
    return *rig_;
  }
  Editor& editor() { return rig().owners.editor; }
  EditorState& state() { return rig().owners.editorState; }
  EditorWindow& window() { return rig().owners.window; }
  TextBuffer& buffer() { return rig().owners.buffer; }
  Console& console() { return rig().pc.console; }

  // The screen as entering the text menu and choosing "Text" leaves it: an
  // empty text, margins from the ruler, the editor header.
  void openEmptyText() {
    EditorRig& r = rig();
    r.pc.console.color(7, 0);
    r.pc.console.clearScreen();
    state().textChanged = 0;
    editor().cursorHome();
    editor().clearText();
    r.owners.ruler.applyRuler();
    r.menuBar.clearBottomRows();
    editor().drawEditorHeader();
  }

  TestHost& type(std::string_view utf8) { return host.type(utf8); }
  TestHost& press(std::initializer_list<Key> keys) {
    for (Key k : keys) host.press(k);
    return host;
  }
  TestHost& press(Key k, int times) {
    for (int i = 0; i < times; ++i) host.press(k);
    return host;
  }

  // Runs the editing loop on the queued keys. Without a final Esc the loop
  // stops when the keys run out, with the window still live on the screen.
  // True when the editor was left with Esc.
  bool edit() {
    try {
      editor().editText();
      return true;
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.why, RunEnded::Why::KEYS_EXHAUSTED);
      return false;
    }
  }
  // Runs the text menu until it is left or the keys run out.
  bool runTextMenu() {
    try {
      rig().owners.textMenu.textMenu();
      return true;
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.why, RunEnded::Why::KEYS_EXHAUSTED);
      return false;
    }
  }

  std::string row(int r) { return screenRow(console(), r); }
  std::string cells(int r, int from, int to) { return screenText(console(), r, from, to); }
  std::string line(int k) { return toUtf8(buffer().lineText(k)); }

  // The sounds since the last call, as words: "limit" and "warning" for the
  // editor's five-tone signals, "beep", or the single tone.
  std::vector<std::string> sounds() {
    static const std::vector<std::string> LIMIT = {"tone 1800 1", "tone 1400 1", "tone 1800 1", "tone 1400 1",
                                                   "tone 2400 1"};
    static const std::vector<std::string> WARNING = {"tone 1800 1", "tone 1400 1", "tone 1800 1",
                                                     "tone 1400 1", "tone 1800 1"};
    std::vector<std::string> words;
    const auto& e = host.events;
    for (std::size_t i = 0; i < e.size();) {
      if (i + 5 <= e.size()) {
        const std::vector<std::string> five(e.begin() + static_cast<long>(i),
                                            e.begin() + static_cast<long>(i + 5));
        if (five == LIMIT || five == WARNING) {
          words.push_back(five == LIMIT ? "limit" : "warning");
          i += 5;
          continue;
        }
      }
      words.push_back(e[i]);
      ++i;
    }
    host.events.clear();
    return words;
  }
};

// A text of distinct lines: line k reads "Zeile k".
inline void fillLines(TextBuffer& buffer, int from, int to) {
  for (int k = from; k <= to; ++k) buffer.setLineText(k, "Zeile " + std::to_string(k));
}

}  // namespace zpa::test
