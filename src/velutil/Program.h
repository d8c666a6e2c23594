#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace zpa::velutil {

struct ProgramEnvironment {
  const char* machineFile = nullptr;  // VELUTIL_MACHINE
  const char* traceFile = nullptr;    // VELUTIL_TRACE
  const char* term = nullptr;         // TERM
  bool outputIsTerminal = false;
};

// The whole utility: picks the simulated machine or this computer, runs and returns the
// exit code. 0 always, except 1 when the machine file cannot be read, parsed or written
// back, or the trace file cannot be opened or takes not every line.
int runProgram(std::span<const std::string_view> parameters, const ProgramEnvironment& environment,
               std::ostream& out, std::ostream& err);

}  // namespace zpa::velutil
