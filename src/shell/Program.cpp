#include "shell/Program.h"

#include "shell/ProgramParts.h"

namespace zpa {

namespace {
MainMenuActions mainMenuActions(EditorArea& editor, ProgramShell& shell) {
  MainMenuActions actions;
  // Addresses, articles and the configuration program are not built yet: the
  // menu clears the screen and comes back.
  actions.texts = [&editor] { editor.textMenu(); };
  actions.endProgram = [&shell] { shell.endProgram(); };
  return actions;
}
}  // namespace

Program::Parts::Parts(Machine& pc)
    : pages(pc),
      messages(pc, configuration),
      errors(pc, messages),
      fields(pc, messages, pages),
      mask(fields, messages),
      menuBar(pc, messages),
      files(pc, messages, fields, errors, pages),
      datePrompt(pc, messages, fields),
      editor(EditorCollaborators{pc, messages, fields, mask, menuBar, files, errors, pages, configuration}),
      shell(pc, pages, messages, configuration),
      mainMenu(pc, fields, pages, mainMenuActions(editor, shell)) {
  menuBar.setPrinterCodeSender([this](int n) { editor.sendPrinterCode(n); });
}

Program::Program(Machine& pc) : pc_(pc), parts_(std::make_unique<Parts>(pc)) {}

Program::~Program() = default;

void Program::run() {
  parts_->startUp();
  parts_->mainMenu.runMainMenu();
  // The menu ends the program itself; should it ever come back, end here.
  parts_->shell.endProgram();
}

void Program::emergencySave() {
  parts_->editor.emergencySave();
}

}  // namespace zpa
