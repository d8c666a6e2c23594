#pragma once
// zpa-daten's command line:
//
//   zpa-daten export DATEI.ADR|.ART|.TBS [--format csv|vcard] [--standard] [-o DATEI] [--force]
//   zpa-daten import DATEI.csv NEU.ADR|.ART|.TBS [--standard] [--force]
//   zpa-daten text export DATEI.TXT [--no-ruler] [-o DATEI] [--force]
//   zpa-daten text import DATEI NEU.TXT [--no-ruler] [--force]
//   zpa-daten --help | --version

#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace zpa::daten {

// Runs one command; returns the exit status (0 done, 1 nothing written, 2 wrong command line).
int runDataTool(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err);

std::string helpText();

}  // namespace zpa::daten
