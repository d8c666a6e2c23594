#include "Program.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "HostMachine.h"
#include "SimulatedMachine.h"
#include "TracingHardware.h"
#include "Utility.h"

namespace zpa::velutil {
namespace {

bool named(const char* variable) {
  return variable != nullptr && *variable != '\0';
}

void runOn(HardwareAccess& hardware, std::ofstream* trace, std::span<const std::string_view> parameters,
           std::ostream& out) {
  if (trace != nullptr) {
    TracingHardware traced(hardware, *trace);
    Utility(traced, out).run(parameters);
  } else {
    Utility(hardware, out).run(parameters);
  }
  out.flush();
}

}  // namespace

int runProgram(std::span<const std::string_view> parameters, const ProgramEnvironment& environment,
               std::ostream& out, std::ostream& err) {
  std::string error;
  std::optional<SimulatedMachine> machine;
  if (named(environment.machineFile)) {
    machine = SimulatedMachine::load(environment.machineFile, error);
    if (!machine) {
      err << "velutil: " << error << '\n';
      return 1;
    }
  }
  std::optional<std::ofstream> trace;
  if (named(environment.traceFile)) {
    trace.emplace(environment.traceFile, std::ios::app | std::ios::binary);
    if (!*trace) {
      err << "velutil: Protokolldatei „" << environment.traceFile
          << "“ nicht beschreibbar: " << std::strerror(errno) << '\n';
      return 1;
    }
  }
  std::ofstream* traceStream = trace ? &*trace : nullptr;
  if (machine) {
    runOn(*machine, traceStream, parameters, out);
    if (!machine->save(error)) {
      err << "velutil: " << error << '\n';
      return 1;
    }
  } else {
    HostMachine host(out, environment.outputIsTerminal, environment.term);
    runOn(host, traceStream, parameters, out);
  }
  return 0;
}

}  // namespace zpa::velutil
