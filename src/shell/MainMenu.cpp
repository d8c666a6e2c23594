#include "shell/MainMenu.h"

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

void MainMenu::runMainMenu() {
  // The first pass runs on the start screen, which shows the same choices.
  for (;;) {
    fields_.editField(CHOICE_FIELD);
    if (fields_.fieldText == "0" || fields_.fieldExit == EXIT_ESCAPE) {
      runIfSet(actions_.endProgram);
      return;
    }
    pc_.console.clearScreen();
    // An empty field or a refused digit left with a cursor key starts nothing.
    switch (choiceValue(fields_.fieldText)) {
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
    pages_.restorePage(MAIN_MENU_PAGE);
  }
}

}  // namespace zpa
