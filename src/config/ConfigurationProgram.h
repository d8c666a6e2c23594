#pragma once
// The configuration program (main-menu choice 4): one screen that shows the
// six settings of CONFIG.ZPA, lets the user change them and writes them back.

#include <array>
#include <string>

#include "base/Configuration.h"
#include "dialog/ErrorHandler.h"
#include "dialog/FileDialogs.h"
#include "dialog/Mask.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"

namespace zpa {

class ConfigurationProgram {
 public:
  ConfigurationProgram(Machine& pc, MessageLine& messages, Mask& mask, FileDialogs& files,
                       ErrorHandler& errors, Configuration& configuration)
      : pc_(pc),
        messages_(messages),
        mask_(mask),
        files_(files),
        errors_(errors),
        configuration_(configuration) {}

  // Runs the screen until the settings are saved or left unchanged, then waits
  // for one key. The new settings are in force at once, in memory and on disk;
  // a save that fails changes neither and keeps the user in the form.
  void runConfigurationProgram();

 private:
  void drawScreen();
  void readConfigurationFile();
  void showValues();
  // True when the three standard files exist; otherwise the message is shown and
  // the field of the first missing one is current.
  bool standardFilesExist();
  // The settings the form holds, as CONFIG.ZPA will store them.
  Configuration formSettings() const;
  // True when the settings were written and are now in force.
  bool saveSettings();
  void returnToMainMenu();

  Machine& pc_;
  MessageLine& messages_;
  Mask& mask_;
  FileDialogs& files_;
  ErrorHandler& errors_;
  Configuration& configuration_;
  // Base names of the three standard files as CONFIG.ZPA holds them (CP437).
  std::array<std::string, 3> baseNames_;
};

}  // namespace zpa
