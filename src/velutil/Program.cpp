/*
 * Chooses between a simulated machine and the real one, puts a tracing layer in front when a trace
 * file is named, and runs the utility once. Afterwards it saves the simulated machine and closes
 * the trace, either of which can turn the exit code into 1.
 */
#include "Program.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "Cp437.h"
#include "HostMachine.h"
#include "SimulatedMachine.h"
#include "TracingHardware.h"
#include "Utility.h"

namespace zpa::velutil {
namespace {

// A variable set to an empty string counts as unset.
bool named(const char* variable) {
  return variable != nullptr && *variable != '\0';
}

void runOn(HardwareAccess& hardware, TraceFile* trace, std::span<const std::string_view> parameters,
           std::ostream& out) {
  if (trace != nullptr) {
    TracingHardware traced(hardware, *trace);
    Utility(traced, out).run(parameters);
  } else {
    Utility(hardware, out).run(parameters);
  }
  // Flushed here so that the normal output comes before any error about saving or the trace.
  out.flush();
}

}  // namespace

int runProgram(std::span<const std::string_view> parameters, const ProgramEnvironment& environment,
               std::ostream& out, std::ostream& err) {
  std::string error;
  std::optional<SimulatedMachine> machine;
  // Loaded before the trace is opened, so a bad machine file ends the run without creating a trace
  // file.
  if (named(environment.machineFile)) {
    machine = SimulatedMachine::load(environment.machineFile, error);
    if (!machine) {
      err << "velutil: " << error << '\n';
      return 1;
    }
  }
  std::optional<TraceFile> trace =
      named(environment.traceFile) ? TraceFile::open(environment.traceFile, error) : std::nullopt;
  if (named(environment.traceFile)) {
    if (!trace) {
      err << "velutil: " << error << '\n';
      return 1;
    }
  }
  // Points into the optional, which outlives both runOn calls.
  TraceFile* traceFile = trace ? &*trace : nullptr;
  int status = 0;
  if (machine) {
    runOn(*machine, traceFile, parameters, out);
    // A failed save does not return at once, because the trace still has to be finished and
    // checked.
    if (!machine->save(error)) {
      err << "velutil: " << error << '\n';
      status = 1;
    }
  } else {
    HostMachine host(out, environment.outputIsTerminal, environment.term);
    runOn(host, traceFile, parameters, out);
  }
  // The trace promises a line for every write; one that lacks lines is a failure.
  if (trace) {
    if (const int failed = trace->finish(); failed != 0) {
      err << "velutil: Protokolldatei „" << printable(environment.traceFile)
          << "“ unvollständig: " << std::strerror(failed) << '\n';
      status = 1;
    }
  }
  return status;
}

}  // namespace zpa::velutil
