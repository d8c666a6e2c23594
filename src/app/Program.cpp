#include "app/Program.h"

#include "app/ProgramOwners.h"

namespace zpa {

namespace {

// The start reads the directory once, from the settings file the owners load
// to the ready screen (the start-up ends the hold).
std::unique_ptr<ProgramOwners> ownersOfAStart(Machine& pc) {
  pc.disk.holdListing();
  return std::make_unique<ProgramOwners>(pc);
}

}  // namespace

Program::Program(Machine& pc) : owners_(ownersOfAStart(pc)) {}

Program::~Program() {
  owners_->dialogs.pc.disk.releaseListing();
}

void Program::run() {
  // What an earlier run's crash left is put right first: temporaries go,
  // interrupted record changes are undone.
  owners_->dialogs.pc.disk.cleanUp();
  owners_->startUp();
  owners_->dialogs.pc.disk.releaseListing();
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
