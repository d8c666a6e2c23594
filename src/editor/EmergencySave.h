#pragma once
// The rescue file written when the run ends from outside (hang-up, SIGTERM)
// while a changed text is held: NOTFALL.TXT, or the first of NOTFALL1.TXT,
// NOTFALL2.TXT, ... that does not exist yet. An existing file is never touched.

#include <string>
#include <string_view>

#include "platform/Disk.h"

namespace zpa {

// The n-th candidate name (0: NOTFALL.TXT, 1: NOTFALL1.TXT, 10: NOTFAL10.TXT, ...);
// the base name stays within 8 characters.
std::string emergencyFileName(int n);

// Writes bytes to the first candidate that does not exist. Returns 0 and the
// name written, or a DOS error code (a partly written file is kept: part of a
// text is more than nothing). Shows nothing and waits for nothing.
int writeEmergencyFile(Disk& disk, std::string_view bytes, std::string& fileName);

}  // namespace zpa
