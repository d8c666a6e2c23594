#pragma once
// The editor with its calculator on a headless PC, wired as the program wires
// them: a text is put into the window, the cursor placed, keys run through the
// editing loop, and the text, the message line and the registers read back.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgramRig.h"
#include "calculator/Calculator.h"

namespace zpa::test {

using CalculatorRig = ProgramRig;

inline Key alt(char letter) {
  return Key::extended(keys::altLetterScan(letter));
}
// A text line: buffer line number and its characters from column 1.
using TextLine = std::pair<int, std::string>;

class CalculatorTest : public ::testing::Test {
 protected:
  TestHost host;
  TempDir dir;
  MachineOptions options;
  std::unique_ptr<CalculatorRig> rig_;

  CalculatorRig& rig() {
    if (!rig_) {
      options.directory = dir.path;
      options.year = 1991;
      options.month = 3;
      options.day = 5;
      rig_ = std::make_unique<CalculatorRig>(host, options);
      rig_->configuration.vatRate = 0.14;
    }
    return *rig_;
  }
  Calculator& calculator() { return rig().owners.calculator; }
  Editor& editor() { return rig().owners.editor; }
  EditorState& state() { return rig().owners.editorState; }
  TextBuffer& buffer() { return rig().owners.buffer; }
  Console& console() { return rig().pc.console; }

  // The screen as the text menu leaves it for the editor, with these lines in
  // the text and the cursor on text line `line`, column `column`.
  void openText(std::initializer_list<TextLine> lines, int line, int column, int topLine = 0) {
    CalculatorRig& r = rig();
    r.pc.console.color(7, 0);
    r.pc.console.clearScreen();
    editor().cursorHome();
    editor().clearText();
    r.owners.ruler.applyRuler();
    for (const TextLine& l : lines) buffer().setLineText(l.first, cp437(l.second));
    state().topLine = topLine;
    state().currentLine = line;
    state().cursorRow = 2 + line - topLine;
    state().cursorColumn = column;
    editor().showWindow();
    r.menuBar.clearBottomRows();
    editor().drawEditorHeader();
  }

  TestHost& press(std::initializer_list<Key> keys) {
    for (Key k : keys) host.press(k);
    return host;
  }
  TestHost& type(std::string_view utf8) { return host.type(utf8); }

  // Runs the editing loop until the keys run out; the window stays live.
  void edit() {
    try {
      editor().editText();
      ADD_FAILURE() << "the editor was left";
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.why, RunEnded::Why::KEYS_EXHAUSTED);
    }
  }

  // Text line k as it stands now (the window copied into the buffer first).
  std::string line(int k) {
    editor().storeWindow();
    return toUtf8(buffer().lineText(k));
  }
  std::string row(int r) { return screenRow(console(), r); }
  std::string cells(int r, int from, int to) { return screenText(console(), r, from, to); }
  // The message line's text, blanks at the end dropped; empty when none shows.
  std::string message() {
    std::string text = screenText(console(), MESSAGE_ROW, MESSAGE_COLUMN, MESSAGE_COLUMN + MESSAGE_WIDTH - 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  std::string messageText(int n) {
    std::string text = toUtf8(rig().messages.message(n).text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
};

// The ten cells of a result "#######.##" with its point in `column`, laid
// over a blank line.
inline std::string resultLine(std::string_view cells10, int startColumn) {
  std::string text(static_cast<std::size_t>(startColumn - 1), ' ');
  text += cells10;
  return trimmed(text);
}

}  // namespace zpa::test
