#pragma once
// The text files (.TXT) of item "Textdatei"; TextFileFormat.h has their bytes.

#include <functional>
#include <string>
#include <string_view>

#include "dialog/ErrorHandler.h"
#include "dialog/FileDialogs.h"
#include "dialog/MessageLine.h"
#include "editor/EditorState.h"
#include "editor/Ruler.h"
#include "editor/TextBuffer.h"
#include "editor/TextFileFormat.h"
#include "editor/TextOutput.h"
#include "platform/Machine.h"

namespace zpa {

// What the text files need of the editor (the editor supplies them).
struct EditorCalls {
  std::function<void()> clearText;   // blank lines 0-67, clearMessage, cursorHome, showWindow
  std::function<void()> showWindow;  // buffer lines from topLine into the window rows
};

class TextFiles {
 public:
  TextFiles(Machine& pc, MessageLine& messages, ErrorHandler& errors, FileDialogs& files, TextBuffer& buffer,
            EditorState& state, Ruler& ruler, TextOutput& printing, EditorCalls editor)
      : pc_(pc),
        messages_(messages),
        errors_(errors),
        files_(files),
        buffer_(buffer),
        state_(state),
        ruler_(ruler),
        printing_(printing),
        editor_(std::move(editor)) {}

  // Item "Textdatei" (argument: the base name); each sets operationCompleted.
  // The text buffer must be complete (the editor has stored its window).
  void loadText(std::string_view baseName);
  void saveText(std::string_view baseName);
  void deleteText(std::string_view baseName);

  // The last text file loaded, saved or tried, with ".TXT"; starts empty.
  std::string textFileName;

 private:
  Machine& pc_;
  MessageLine& messages_;
  ErrorHandler& errors_;
  FileDialogs& files_;
  TextBuffer& buffer_;
  EditorState& state_;
  Ruler& ruler_;
  TextOutput& printing_;
  EditorCalls editor_;
};

// Asks before an existing file is replaced (question 29) and opens a
// replacement beside it (OpenMode::REPLACE), so that a failed save leaves the
// old file as it was. False when the answer was no or the file could not be
// created (its message shown through region); handle is then not open.
bool openReplacement(Machine& pc, MessageLine& messages, ErrorHandler& errors, std::string_view fileName,
                     Region region, int& handle);

}  // namespace zpa
