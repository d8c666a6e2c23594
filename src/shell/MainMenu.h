#pragma once
// The main menu on page 3: one digit chooses an area, "0" or Esc ends.

#include <functional>

#include "dialog/DialogCore.h"

namespace zpa {

struct MainMenuActions {
  std::function<void()> addresses;      // "1"
  std::function<void()> articles;       // "2"
  std::function<void()> texts;          // "3"
  std::function<void()> configuration;  // "4"
  std::function<void()> endProgram;     // "0" / Esc; does not return
};

class MainMenu {
 public:
  MainMenu(const DialogContext& dialogs, MainMenuActions actions)
      : dialogs_(dialogs), actions_(std::move(actions)) {}
  // Loops until "0" or Esc, then calls endProgram. An action that is not set
  // clears the screen and comes back.
  void runMainMenu();

 private:
  // "0" or Esc: true when the program is to end. With the setting that asks
  // before ending, only a "j" to the question ends it.
  bool endWanted();

  DialogContext dialogs_;
  MainMenuActions actions_;
};

}  // namespace zpa
