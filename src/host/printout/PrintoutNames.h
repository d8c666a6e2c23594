#pragma once
// The name a printout's PDF file takes in its directory: DRUCK001.PDF,
// DRUCK002.PDF, … in the data directory, or zpa-2026-12-24-140512-001.pdf by
// the time to the second elsewhere. The directory is looked at once for the
// names taken; the file is then offered the first name after them, and the
// next when another program took that one meanwhile. A name is never taken
// from a file that has it.

#include <ctime>
#include <filesystem>
#include <functional>

namespace zpa {

enum class PrintoutNaming {
  NUMBERED,  // DRUCKnnn.PDF: after the highest number; past 999 the lowest free one
  TIMED,     // zpa-DATE-HHMMSS-nnn.pdf: after the highest number of that second
};

// Gives the file one name: 0, EEXIST when a file has that name, or the errno
// of another failure.
using PlaceUnder = std::function<int(const std::filesystem::path& name)>;

struct PlacedName {
  int error = 0;               // 0; EEXIST: no name was free; else the failure of placing
  std::filesystem::path name;  // the name taken, or the one that failed
};

PlacedName placeUnderFreeName(const std::filesystem::path& directory, PrintoutNaming naming,
                              const std::tm& time, const PlaceUnder& place);

}  // namespace zpa
