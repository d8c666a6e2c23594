#include "shell/MainMenu.h"

#include "codepage/Cp437.h"
#include "dialog/LeaveQuestion.h"

namespace zpa {

namespace {

constexpr FieldDescriptor CHOICE_FIELD{18, 39, 1, fieldFlags(DIGITS, MANDATORY, 4)};  // maximum 4
constexpr int MAIN_MENU_PAGE = 3;

// The value of the choice as BASIC's VAL reads it: blanks skipped, digits up to
// the first other character. An empty field is 0.
int choiceValue(const std::string& text) {
  int value = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > 9999) break;
  }
  return value;
}

void runIfSet(const std::function<void()>& action) {
  if (action) action();
}

}  // namespace

bool MainMenu::endWanted() {
  if (!dialogs_.settings.askBeforeEnding()) return true;
  const LeaveAnswer answer = askBeforeLeaving(dialogs_.pc, dialogs_.messages, dialogs_.configuration,
                                              cp437("Wollen Sie zPA beenden ?  (j/n)"));
  if (answer == LeaveAnswer::YES) return true;
  // Staying: the choice field is offered empty again.
  dialogs_.pc.console.setCell(CHOICE_FIELD.row, CHOICE_FIELD.column, ' ',
                              dialogs_.pc.console.attrAt(CHOICE_FIELD.row, CHOICE_FIELD.column));
  return false;
}

void MainMenu::runMainMenu() {
  FieldEditor& fields = dialogs_.fields;
  // The first pass runs on the start screen, which shows the same choices.
  for (;;) {
    fields.editField(CHOICE_FIELD);
    if (fields.fieldText == "0" || fields.fieldExit == EXIT_ESCAPE) {
      if (!endWanted()) continue;
      runIfSet(actions_.endProgram);
      return;
    }
    dialogs_.pc.console.clearScreen();
    // An empty field or a refused digit left with a cursor key starts nothing.
    switch (choiceValue(fields.fieldText)) {
      case 1:
        runIfSet(actions_.addresses);
        break;
      case 2:
        runIfSet(actions_.articles);
        break;
      case 3:
        runIfSet(actions_.texts);
        break;
      case 4:
        runIfSet(actions_.configuration);
        break;
      default:
        break;
    }
    dialogs_.pages.restorePage(MAIN_MENU_PAGE);
  }
}

}  // namespace zpa
