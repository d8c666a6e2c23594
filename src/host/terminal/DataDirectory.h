#pragma once
// zpaprg's data directory: which one a run uses, how a new one is made
// (--init), and the line that names the real cause of a start failure.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "shell/ProgramShell.h"

namespace zpa::terminal {

// --dir when given, else ZPA_DIR when set and not empty, else the current directory.
std::string dataDirectory(bool directoryGiven, const std::string& directory, const char* zpaDir);

// Where the installed screen images and templates are: share/zpa beside the
// program's bin/, or the build tree's copy for a program run from the build.
std::optional<std::filesystem::path> shareDirectory();

// Makes a new data directory from the templates in share: the screen images,
// CONFIG.ZPA with its three standard files created empty, and STANDARD.TAB;
// then ZPA.INI with every setting on and DRUCKER.ZPA for the virtual printer.
// A directory that already holds zPA files is left alone. Returns the exit
// status (0 made, 1 not).
int initDataDirectory(const std::filesystem::path& directory,
                      const std::optional<std::filesystem::path>& share, std::ostream& out,
                      std::ostream& err);

// One line for standard error: which file is missing or unreadable, in which directory.
std::string startFailureLine(const StartFailure& failure, const std::filesystem::path& directory);

}  // namespace zpa::terminal
