/*
 * Runs the text menu as a loop: draw the bottom rows, let the user pick an item, run it, and on
 * Esc decide whether the menu may be left. Text files and ruler files share one path, fileItem,
 * which takes the actual work as a callback and reads operationCompleted to see whether the name
 * must be asked again. Whether leaving would lose work rests on the textChanged flag and on a
 * snapshot of the text in file form, renewed at the top of the loop while the flag is 0.
 */
#include "editor/TextMenu.h"

#include <span>

#include "base/Messages.h"
#include "codepage/Cp437.h"
#include "dialog/LeaveQuestion.h"
#include "dialog/MaskDefinitions.h"

namespace zpa {

namespace {
constexpr int SAVE_PAGE = 0;
constexpr int FILE_NAME_ROW = 25;
// The Esc hint starts in column 62, so clearing the name stops just before it.
constexpr int FILE_NAME_LAST_COLUMN = 61;
constexpr int ITEM_TEXT = 1;
constexpr int ITEM_TEXT_FILE = 2;
constexpr int ITEM_RULER_FILE = 3;
constexpr int ITEM_ADDRESSES = 4;
constexpr int ITEM_ARTICLES = 5;
constexpr int ITEM_TEXT_BLOCKS = 6;
constexpr int ITEM_PRINT = 7;

// In code page 437 a character is one byte and one column; printed as UTF-8, an umlaut would take
// two and shift the rest of the row.
void writeAt(Console& console, int row, int column, std::string_view utf8) {
  console.locate(row, column);
  console.print(cp437(utf8));
}
}  // namespace

void TextMenu::textMenu() {
  Console& console = context_.pc.console;
  active_ = true;
  console.color(7, 0);
  console.clearScreen();
  // Cleared before the loop, so that its first pass records the starting text as the saved state.
  context_.state.textChanged = 0;
  context_.editor.cursorHome();
  drawScreen();
  context_.editor.clearText();
  context_.ruler.applyRuler();
  for (;;) {
    // A load or save leaves the text unchanged in the program's eyes.
    if (context_.state.textChanged == 0) textAtLastSave_ = currentText();
    drawMenuRows();
    const int item = context_.menuBar.selectMenuItem(masks::TEXT_MENU);
    if (item == 0) {
      if (leaveMenu()) break;
      continue;
    }
    runItem(item);
  }
  active_ = false;
}

void TextMenu::drawScreen() {
  Console& console = context_.pc.console;
  context_.ruler.showRuler();
  console.color(7, 0);
  // Code 205 is the double horizontal line; 78 of them and two corners fill the 80 columns.
  const std::string rule(78, static_cast<char>(205));
  console.locate(20, 1);
  console.print(cp437("╔") + rule + cp437("╗"));
  writeAt(console, 21, 1, "║ Meldung:");
  writeAt(console, 21, 80, "║");
  console.locate(22, 1);
  console.print(cp437("╚") + rule + cp437("╝"));
}

void TextMenu::drawMenuRows() {
  Console& console = context_.pc.console;
  console.color(7, 0);
  context_.menuBar.clearBottomRows();
  writeAt(console, 23, 1, "Textmenü :");
  writeAt(console, 23, 12, "Text  Textdatei Rand/Tab Adressen Artikel Textbausteine Drucken");
  console.color(0, 7);
  writeAt(console, 25, 62, " <ESC> ");
  console.color(7, 0);
  console.print(cp437(" Abbrechen"));
}

// Esc in the bar: true when the menu may be left. The question only asks; it never saves.
bool TextMenu::leaveMenu() {
  // With the setting on, the contents decide and a save is offered; otherwise the flag alone
  // decides, so even a visit to the editor that typed nothing brings the question.
  if (context_.settings.askBeforeEnding()) return leaveChangedText();
  if (context_.state.textChanged == 0) return true;
  context_.messages.showMessage(msg::ASK_TEXT_SAVED);
  return context_.messages.answerYes != 0;
}

bool TextMenu::leaveChangedText() {
  // A visit to the editor sets the flag whether or not anything was typed, so the bytes are
  // compared too: text typed and taken out again brings no question.
  if (context_.state.textChanged == 0 || currentText() == textAtLastSave_) return true;
  switch (askBeforeLeaving(context_.pc, context_.messages, context_.configuration,
                           cp437("Der Text ist nicht gespeichert. Speichern ?  (j/n)"))) {
    case LeaveAnswer::YES:
      return saveBeforeLeaving();
    case LeaveAnswer::NO:
      return true;
    case LeaveAnswer::STAY:
      break;
  }
  return false;
}

// The name dialog for the text file, until a save went through; Esc in the
// name, or a save that failed, keeps the menu and the text.
bool TextMenu::saveBeforeLeaving() {
  std::string name = context_.textFiles.textFileName;
  for (;;) {
    std::string baseName;
    if (!askName(".TXT", name, baseName)) return false;
    // Cleared first, because a value left by an earlier operation would pass for a successful
    // save.
    context_.files.operationCompleted = 0;
    context_.textFiles.saveText(baseName);
    // A completed save is not enough to leave: textChanged must be 0 as well, otherwise the menu
    // stays.
    if (context_.files.operationCompleted != 0) return context_.state.textChanged == 0;
    name = baseName + ".TXT";
  }
}

std::string TextMenu::currentText() const {
  return textFileBytes(context_.buffer, context_.ruler.text());
}

void TextMenu::runItem(int item) {
  switch (item) {
    case ITEM_TEXT:
      editTheText();
      break;
    case ITEM_TEXT_FILE:
      fileItem(".TXT", context_.textFiles.textFileName, [this](int operation, std::string_view baseName) {
        if (operation == FILE_LOAD) context_.textFiles.loadText(baseName);
        if (operation == FILE_SAVE) context_.textFiles.saveText(baseName);
        if (operation == FILE_DELETE) context_.textFiles.deleteText(baseName);
      });
      break;
    case ITEM_RULER_FILE:
      fileItem(".TAB", context_.ruler.tabFileName, [this](int operation, std::string_view baseName) {
        if (operation == FILE_LOAD) context_.ruler.loadRuler(baseName);
        if (operation == FILE_SAVE) context_.ruler.saveRuler(baseName);
        if (operation == FILE_DELETE) context_.ruler.deleteRuler(baseName);
      });
      break;
    case ITEM_ADDRESSES:
      recordArea(hooks.addresses);
      break;
    case ITEM_ARTICLES:
      recordArea(hooks.articles);
      break;
    case ITEM_TEXT_BLOCKS:
      if (hooks.textBlocks) hooks.textBlocks();
      break;
    case ITEM_PRINT:
      context_.printing.printText(context_.textFiles.textFileName);
      break;
    default:
      break;
  }
}

void TextMenu::editTheText() {
  context_.pc.console.color(7, 0);
  context_.menuBar.clearBottomRows();
  context_.editor.drawEditorHeader();
  textAtEditStart_ = textFileBytes(context_.buffer, context_.ruler.text());
  context_.editor.editText();
  context_.state.textChanged = 1;  // set by every visit, typed or not
}

void TextMenu::recordArea(const std::function<void()>& area) {
  if (!area) return;
  // Saved only once the hook is known to be set, and put back after the area has used the screen.
  context_.pages.savePage(SAVE_PAGE);
  area();
  context_.pages.restorePage(SAVE_PAGE);
}

// The operation may change the string defaultName refers to, so it is read only for the first
// menu. If saving "A" does not complete, the prompt offers A.TXT; a name entered there repeats the
// save, while Esc returns to the bar, where another Esc gives FILE_NONE and ends the loop.
void TextMenu::fileItem(std::string_view extension, const std::string& defaultName,
                        const Operation& operation) {
  FileChoice choice = fileMenu(extension, defaultName);
  while (choice.operation != FILE_NONE) {
    context_.files.operationCompleted = 0;
    operation(choice.operation, choice.baseName);
    if (context_.files.operationCompleted != 0) return;
    // Not completed: the same operation again, the name tried last as the default.
    const std::string tried = choice.baseName + std::string(extension);
    if (!askName(extension, tried, choice.baseName)) choice = fileMenu(extension, tried);
  }
}

FileChoice TextMenu::fileMenu(std::string_view extension, std::string_view defaultName) {
  Console& console = context_.pc.console;
  for (;;) {
    console.color(7, 0);
    // Written again each time: it also takes the highlight off an item chosen before.
    writeAt(console, 24, 1, "Datei    : Laden Speichern Löschen ");
    FileChoice choice;
    choice.operation = context_.menuBar.selectMenuItem(masks::TEXT_FILE_MENU);
    // Only Esc in the bar ends without an operation; Esc in the name starts another round with the
    // same default.
    if (choice.operation == FILE_NONE) return choice;
    if (askName(extension, defaultName, choice.baseName)) return choice;
  }
}

bool TextMenu::askName(std::string_view extension, std::string_view defaultName, std::string& baseName) {
  FileNameAnswer answer = context_.files.askFileName(extension, defaultName);
  if (!answer.cancelled) {
    baseName = answer.baseName;
    return true;
  }
  Console& console = context_.pc.console;
  console.color(7, 0);
  console.locate(FILE_NAME_ROW, 1);
  console.print(std::string(FILE_NAME_LAST_COLUMN, ' '));
  return false;
}

}  // namespace zpa
