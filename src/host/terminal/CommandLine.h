#pragma once
// zpaprg's command line.

#include <string>
#include <vector>

namespace zpa::terminal {

struct CommandLine {
  enum class Action { RUN, HELP, VERSION, INIT, FAIL };
  Action action = Action::RUN;
  std::string directory = ".";
  bool directoryGiven = false;  // --dir (or --init) named it; otherwise ZPA_DIR may
  bool monochrome = false;
  std::string error;  // for FAIL: what was wrong, one line
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);
std::string helpText();
std::string versionText();

}  // namespace zpa::terminal
