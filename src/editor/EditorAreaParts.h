#pragma once
// The owners of the editor area's state, built once in this order and wired
// together. Only EditorArea.cpp and the tests see this.

#include <string>

#include "editor/Editor.h"
#include "editor/EditorArea.h"
#include "editor/EditorState.h"
#include "editor/Printing.h"
#include "editor/Ruler.h"
#include "editor/TextBuffer.h"
#include "editor/TextFiles.h"
#include "editor/TextMenu.h"
#include "printer/PrinterSetup.h"

namespace zpa {

struct EditorArea::State {
  explicit State(EditorCollaborators c)
      : with(c),
        buffer(c.pc.memory),
        editor(c.pc, c.pages, c.messages, buffer, window, editorState),
        ruler(c.pc, c.messages, c.errors, c.files, editorState),
        printer(c.pc, c.messages, c.errors),
        printing(c.pc, c.messages, c.errors, buffer, printer),
        textFiles(c.pc, c.messages, c.errors, c.files, buffer, editorState, ruler, printing,
                  EditorCalls{[this] { editor.clearText(); }, [this] { editor.showWindow(); }}),
        menu(TextMenuParts{c.pc, c.messages, c.menuBar, c.files, c.pages, editor, editorState, buffer, ruler,
                           textFiles, printing}) {
    EditorHooks& hooks = editor.hooks;
    hooks.nextTabStop = [this] { ruler.nextTabStop(); };
    hooks.previousTabStop = [this] { ruler.previousTabStop(); };
    hooks.rulerCommand = [this](std::uint8_t scan) { ruler.rulerCommand(scan); };
    hooks.showRuler = [this] { ruler.showRuler(); };
  }

  EditorCollaborators with;
  TextBuffer buffer;
  EditorWindow window;
  EditorState editorState;
  Editor editor;
  Ruler ruler;
  PrinterSettings printer;
  Printing printing;
  TextFiles textFiles;
  TextMenu menu;
  bool ready = false;    // start-up has set up the text buffer
  bool rescued = false;  // the emergency file is written; once is enough
};

}  // namespace zpa
