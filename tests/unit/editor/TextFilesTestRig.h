#pragma once
// The ruler, the text files and printing as the program wires them: the whole
// program built by ProgramRig over a fresh data directory, with the empty text
// that entering the text menu leaves, and readers for the text and the screen.

#include <string>
#include <string_view>

#include "DialogFixture.h"
#include "ProgramRig.h"
#include "TestHost.h"
#include "codepage/Cp437.h"

namespace zpa::test {

inline const std::string FILL = "\xF9";  // the ruler's fill character, CP437
inline std::string fills(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += FILL;
  return s;
}
// A ruler from a picture: "." is the fill character, every other character stands for itself.
inline std::string ruler(std::string_view picture) {
  std::string s;
  for (char c : picture) s += c == '.' ? FILL : std::string(1, c);
  return s;
}

struct TextIoRig {
  TextIoRig() { editor.clearText(); }

  TempDir dir;
  TestHost host;
  ProgramRig program{host, rigOptions(dir.path, false)};
  Machine& pc = program.pc;
  DiskFaults& faults = program.faults;
  MessageLine& messages = program.messages;
  ErrorHandler& errors = program.errors;
  FileDialogs& files = program.files;
  TextBuffer& buffer = program.buffer;
  EditorState& state = program.editorState;
  Editor& editor = program.editor;
  Ruler& ruler = program.ruler;
  PrinterControl& printer = program.printer;
  TextOutput& printing = program.printing;
  TextFiles& textFiles = program.textFiles;

  // Text line k (0-67) as it is written to files, in UTF-8.
  std::string line(int k) const { return toUtf8(buffer.lineText(k)); }
  void setLine(int k, std::string_view utf8) { buffer.setLineText(k, cp437(utf8)); }
  // Every text line and where the editor stands in the text: what clearing the text changes.
  std::string textAndPlace() const {
    std::string all;
    for (int k = 0; k < TEXT_LINES; ++k) all += line(k) + "|";
    return all + " top " + std::to_string(state.topLine) + " line " + std::to_string(state.currentLine) +
           " row " + std::to_string(state.cursorRow) + " column " + std::to_string(state.cursorColumn);
  }

  // The message line as shown, blanks cut off.
  std::string messageLine() const {
    std::string text =
        screenText(pc.console, MESSAGE_ROW, MESSAGE_COLUMN, MESSAGE_COLUMN + MESSAGE_WIDTH - 1);
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  // The text of message n, in UTF-8.
  std::string message(int n) const { return toUtf8(messages.message(n).text); }

  // Answers the next question with j or n.
  void answer(char yesOrNo) { host.type(std::string(1, yesOrNo)).press(enter()); }

  std::string rulerRow() const { return screenRow(pc.console, 1); }
};

}  // namespace zpa::test
