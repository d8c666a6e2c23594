#pragma once
// The main menu on page 3: one digit chooses an area, "0" or Esc ends.

#include <functional>

#include "dialog/FieldInput.h"
#include "dialog/MessageLine.h"
#include "platform/ScreenPageStore.h"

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
  MainMenu(Machine& pc, FieldEditor& fields, ScreenPageStore& pages, MainMenuActions actions)
      : pc_(pc), fields_(fields), pages_(pages), actions_(std::move(actions)) {}
  // Loops until "0" or Esc, then calls endProgram. An action that is not set
  // clears the screen and comes back.
  void runMainMenu();

 private:
  Machine& pc_;
  FieldEditor& fields_;
  ScreenPageStore& pages_;
  MainMenuActions actions_;
};

}  // namespace zpa
