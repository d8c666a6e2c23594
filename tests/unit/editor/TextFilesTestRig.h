#pragma once
// The owners around the ruler, the text files and printing on a headless PC
// over a fresh data directory, with a small stand-in for the editor's
// clearText and showWindow.

#include <string>
#include <string_view>

#include "DialogFixture.h"
#include "TestHost.h"
#include "editor/EditorState.h"
#include "editor/Ruler.h"
#include "editor/TextBuffer.h"
#include "editor/TextFiles.h"
#include "editor/TextOutput.h"
#include "platform/Cp437.h"
#include "printer/PrinterControl.h"

namespace zpa::test {

// A host whose printer channel counts its opens and closes, and whose close
// can fail as a print spooler that refuses the job does.
class PrinterHost : public TestHost {
 public:
  int opens = 0;
  int closes = 0;
  int closeResult = 0;
  int openPrinter(std::string_view) override {
    ++opens;
    return 0;
  }
  int closePrinter() override {
    ++closes;
    return closeResult;
  }
};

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
  TextIoRig() {
    buffer.setSegment(static_cast<std::uint16_t>(PAGE_STORE_SEGMENT + 1750));
    for (int line = 0; line <= LINE_STORE; ++line) buffer.blankLine(line);
  }

  TempDir dir;
  PrinterHost host;
  DialogRig dialogs{host, dir.path};
  Machine& pc = dialogs.pc;
  MessageLine& messages = dialogs.messages;
  ErrorHandler& errors = dialogs.errors;
  FileDialogs& files = dialogs.files;
  TextBuffer buffer{pc.memory};
  EditorState state;
  Ruler rulerOwner{pc, messages, errors, files, state};
  PrinterControl printer{pc, messages, errors};
  TextOutput printing{pc, messages, errors, buffer, printer};
  int clears = 0;
  TextFiles textFiles{pc,         messages, errors,
                      files,      buffer,   state,
                      rulerOwner, printing, EditorCalls{[this] { clearText(); }, [this] { showWindow(); }}};

  // What the editor does for these calls, reduced to the window rows 2-19.
  void clearText() {
    ++clears;
    for (int line = 0; line < TEXT_LINES; ++line) buffer.blankLine(line);
    messages.clearMessage();
    state.topLine = state.currentLine = 0;
    state.cursorRow = 2;
    state.cursorColumn = state.leftMargin;
    showWindow();
  }
  void showWindow() {
    for (int row = 2; row <= 19; ++row)
      for (int c = 1; c <= LINE_CELLS; ++c)
        pc.console.setCell(row, c, buffer.charAt(state.topLine + row - 2, c), BLANK_ATTRIBUTE);
  }

  // Text line k (0-67) as it is written to files, in UTF-8.
  std::string line(int k) const { return toUtf8(buffer.lineText(k)); }
  void setLine(int k, std::string_view utf8) { buffer.setLineText(k, cp437(utf8)); }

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
