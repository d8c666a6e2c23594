#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "Program.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> parameters(argv + (argc > 0 ? 1 : 0), argv + argc);
  zpa::velutil::ProgramEnvironment environment;
  environment.machineFile = std::getenv("VELUTIL_MACHINE");
  environment.traceFile = std::getenv("VELUTIL_TRACE");
  environment.term = std::getenv("TERM");
  environment.outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  return zpa::velutil::runProgram(parameters, environment, std::cout, std::cerr);
}
