#include "app/Program.h"

#include "editor/EditorAreaParts.h"
#include "app/ProgramParts.h"

namespace zpa {

namespace {
MainMenuActions mainMenuActions(RecordScreen& records, EditorArea& editor,
                                ConfigurationProgram& configurationProgram, ProgramShell& shell) {
  MainMenuActions actions;
  actions.addresses = [&records] { records.maintainRecords(RecordKind::ADDRESS); };
  actions.articles = [&records] { records.maintainRecords(RecordKind::ARTICLE); };
  actions.texts = [&editor] { editor.textMenu(); };
  actions.configuration = [&configurationProgram] { configurationProgram.runConfigurationProgram(); };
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
      records(RecordScreenCollaborators{pc, messages, fields, mask, menuBar, files, errors, pages,
                                        configuration, recordFiles}),
      datePrompt(pc, messages, fields),
      editor(EditorCollaborators{pc, messages, fields, mask, menuBar, files, errors, pages, configuration}),
      textBlocks(TextBlockParts{pc, messages, menuBar, files, errors, pages, configuration, recordFiles,
                                editor.parts().editor, editor.parts().editorState}),
      calculator(CalculatorCollaborators{pc, messages, fields, menuBar, configuration, editor.parts().editor,
                                         editor.parts().editorState, editor.parts().buffer}),
      recordData(RecordDataCollaborators{pc, messages, fields, mask, menuBar, errors, pages, records,
                                         recordFiles, editor.parts().editor, editor.parts().window,
                                         editor.parts().editorState, editor.parts().buffer}),
      configurationProgram(pc, messages, mask, files, errors, configuration),
      shell(pc, pages, messages, configuration),
      mainMenu(pc, fields, pages, mainMenuActions(records, editor, configurationProgram, shell)) {
  menuBar.setPrinterCodeSender([this](int n) { editor.sendPrinterCode(n); });
  TextMenuHooks& textMenu = editor.parts().menu.hooks;
  textMenu.addresses = [this] { records.maintainRecords(RecordKind::ADDRESS); };
  textMenu.articles = [this] { records.maintainRecords(RecordKind::ARTICLE); };
  editor.parts().editor.hooks.altKeyFunctions = [this](std::uint8_t scan) {
    calculator.altKeyFunctions(scan);
  };
  textMenu.textBlocks = [this] { textBlocks.textBlockMenu(); };
  editor.parts().editor.hooks.insertBlock = [this] { textBlocks.insertBlock(); };
  textBlocks.maintainTextBlocks = [this] { records.maintainRecords(RecordKind::TEXT_BLOCK); };
  recordData.connect(editor.parts().editor.hooks);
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
