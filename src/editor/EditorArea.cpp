#include "editor/EditorArea.h"

namespace zpa {

struct EditorArea::State {
  explicit State(EditorCollaborators c) : with(c) {}
  EditorCollaborators with;
};

EditorArea::EditorArea(EditorCollaborators collaborators) : state_(std::make_unique<State>(collaborators)) {}
EditorArea::~EditorArea() = default;

void EditorArea::setUpEditor() {}
void EditorArea::loadPrinterSetup() {}
void EditorArea::loadStandardRuler() {}
void EditorArea::textMenu() {}
void EditorArea::sendPrinterCode(int) {}
bool EditorArea::textChanged() const { return false; }
void EditorArea::emergencySave() {}

}  // namespace zpa
