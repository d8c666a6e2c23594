#pragma once
// The whole office program on one emulated PC: builds every owner of its state
// once (ProgramOwners.h), then runs start-up and the main menu.

#include <cstddef>
#include <memory>
#include <span>

#include "editor/EmergencySave.h"
#include "platform/Machine.h"

namespace zpa {

struct ProgramOwners;

class Program {
 public:
  explicit Program(Machine& pc);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Start-up, then the main menu. Never returns normally: the program's own
  // end (endProgram, the start failure screen) throws RunEnded{ENDED}, and a
  // host's end of the run (script exhausted, hang-up) propagates as RunEnded.
  [[noreturn]] void run();

  // After a hang-up or SIGTERM: a changed text in the editor is written to a
  // new NOTFALL.TXT (NOTFALL1.TXT, ... when that exists). Safe to call at any time;
  // says how it went, for the line the front end writes once the terminal is back.
  EmergencyOutcome emergencySave();
  // What emergencySave would write, for a crash handler: composed into out
  // without allocating or locking. 0 when there is nothing to rescue.
  std::size_t crashText(std::span<char> out) const noexcept;

  ProgramOwners& owners() { return *owners_; }

 private:
  std::unique_ptr<ProgramOwners> owners_;
};

}  // namespace zpa
