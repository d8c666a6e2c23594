#pragma once
// The two files --init adds for a new user beside the templates: ZPA.INI with
// every comfort switched on, and a DRUCKER.ZPA for the virtual ESC/P printer.

#include <string>

#include "platform/Disk.h"

namespace zpa::terminal {

// DRUCKER.ZPA in CP437 with CR LF line ends: the status port and mask, then
// bold on and off, condensed on and off, 12 and 10 characters per inch, line
// spacing 1/8 and 1/6 inch, each named after its line's last comma.
std::string newPrinterFile();

// Writes ZPA.INI and DRUCKER.ZPA as new files; a file of either name that is
// there already is an error (FILE_EXISTS). 0, or the DOS error and in name
// the file it happened to.
int writeNewUserFiles(Disk& disk, std::string& name);

}  // namespace zpa::terminal
