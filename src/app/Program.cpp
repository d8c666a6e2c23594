#include "app/Program.h"

#include "app/ProgramOwners.h"

namespace zpa {

Program::Program(Machine& pc) : owners_(std::make_unique<ProgramOwners>(pc)) {}

Program::~Program() = default;

void Program::run() {
  // What an earlier run's crash left is put right first: temporaries go,
  // interrupted record changes are undone.
  owners_->dialogs.pc.disk.cleanUp();
  owners_->startUp();
  owners_->mainMenu.runMainMenu();
  // The menu ends the program itself; should it ever come back, end here.
  owners_->shell.endProgram();
}

EmergencyOutcome Program::emergencySave() {
  return owners_->emergencySave();
}

std::size_t Program::crashText(std::span<char> out) const noexcept {
  return owners_->crashText(out);
}

}  // namespace zpa
