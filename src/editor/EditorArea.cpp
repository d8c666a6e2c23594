#include "editor/EditorArea.h"

#include "editor/EditorAreaParts.h"
#include "editor/EmergencySave.h"

namespace zpa {

namespace {
constexpr int WINDOW_TOP_ROW = 2;
constexpr int WINDOW_HEIGHT = 18;
}  // namespace

EditorArea::EditorArea(EditorCollaborators collaborators) : state_(std::make_unique<State>(collaborators)) {}
EditorArea::~EditorArea() = default;

void EditorArea::setUpEditor() {
  State& s = *state_;
  s.buffer.setSegment(s.with.pages.textSegment());
  s.window.topRow = WINDOW_TOP_ROW;
  s.window.height = WINDOW_HEIGHT;
  s.editor.setWindowGeometry();
  s.buffer.blankLine(LINE_STORE);  // its content before the first F5 is ours to choose
  s.ruler.resetRuler();
  s.ready = true;
}

void EditorArea::loadPrinterSetup() {
  state_->printer.loadPrinterSetup();
}
void EditorArea::loadStandardRuler() {
  state_->ruler.loadStandardRuler();
}
void EditorArea::textMenu() {
  state_->menu.textMenu();
}
void EditorArea::sendPrinterCode(int n) {
  state_->printer.sendPrinterCode(n);
}

bool EditorArea::textChanged() const {
  const State& s = *state_;
  return s.ready && s.menu.active() && (s.editorState.textChanged == 1 || s.editor.active());
}

void EditorArea::emergencySave() {
  State& s = *state_;
  // Before start-up finished there is no text; outside the text menu the text
  // was given up (the user left it and answered the question).
  if (!s.ready || s.rescued || !s.menu.active()) return;
  try {
    if (s.editor.active()) s.editor.storeWindowForEmergency();
    const std::string bytes = textFileBytes(s.buffer, s.ruler.text());
    const bool edited = s.editor.active() && bytes != s.menu.textAtEditStart();
    if (s.editorState.textChanged != 1 && !edited) return;
    std::string name;
    if (writeEmergencyFile(s.with.pc.disk, bytes, name) == 0) s.rescued = true;
  } catch (...) {
    // The run is ending anyway; a failed rescue must not turn into a crash.
  }
}

}  // namespace zpa
