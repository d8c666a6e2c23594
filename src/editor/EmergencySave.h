#pragma once
// The rescue file written when the run ends from outside (a signal, the
// terminal gone, a crash) while a changed text is held: NOTFALL.TXT, or the
// first of NOTFALL1.TXT, NOTFALL2.TXT, ... that is free. An existing file,
// directory or link of such a name is never touched.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/Disk.h"
#include "platform/Memory.h"
#include "platform/TextFormat.h"

namespace zpa {

// The n-th candidate name (0: NOTFALL.TXT, 1: NOTFALL1.TXT, 10: NOTFAL10.TXT, ...);
// the base name stays within 8 characters.
std::string emergencyFileName(int n);

// Room for a candidate name and its terminating NUL.
inline constexpr std::size_t EMERGENCY_NAME_SIZE = 13;
// Room for the largest text file: the ruler and the text lines, each of a full
// line's characters and CR LF, and the end byte.
inline constexpr std::size_t EMERGENCY_TEXT_SIZE =
    (1 + TEXT_LINES) * (TEXT_COLUMNS + DOS_LINE_END.size()) + TEXT_END_BYTE.size();

// How a rescue went, for the one line that says so once the terminal is back.
struct EmergencyOutcome {
  enum class Kind {
    NOTHING,  // no changed text, nothing written
    SAVED,    // the whole text is in the file
    PARTLY,   // the file holds only the part that could be written
    FAILED,   // no file: nothing of the text could be written
  };
  Kind kind = Kind::NOTHING;
  std::array<char, EMERGENCY_NAME_SIZE> name{};  // the file, for SAVED and PARTLY
  int error = 0;                                 // the DOS error code of a failure
};

// Room for the report: a data directory as long as a path may be, and the words.
inline constexpr std::size_t EMERGENCY_REPORT_SIZE = 4096 + 160;

// Writes bytes into the first free candidate of the directory open as
// directoryFd. Each candidate is created with O_EXCL and O_NOFOLLOW, so that
// nothing that exists under the name (a file, a directory, a link, dangling or
// not) is written through and no existence test runs ahead of the creation; a
// name present in other letters counts as taken, as the disk matches names.
// File and directory are synced before success. Uses only calls a signal
// handler may make. A file of which not one byte could be written (a full
// disk) is removed again; one written in part is kept: part of a text is more
// than nothing.
EmergencyOutcome createEmergencyFile(int directoryFd, std::string_view bytes) noexcept;

// The same through the disk, for the orderly end of a run: each candidate
// opened as a new file, so a name taken in any way is passed over and the
// file and directory are synced at its close. Shows nothing and waits for nothing.
EmergencyOutcome writeEmergencyFile(Disk& disk, std::string_view bytes);

// The line for standard error, newline included, composed into out without
// allocating: "zpaprg: Text gesichert in DIRECTORY/NOTFALL1.TXT", or that only
// a part or nothing could be saved, and why. directory is the data directory
// as the user reads it (absolute). 0 for NOTHING.
std::size_t describeEmergencyOutcome(const EmergencyOutcome& outcome, std::string_view directory,
                                     std::span<char> out) noexcept;

// Where the text stands in the emulated memory: the text buffer's lines, of
// which the rows of the editor's window are on the screen while the editor runs.
struct EmergencyTextSource {
  const Memory* memory = nullptr;
  std::uint16_t bufferSegment = 0;
  std::string_view ruler;
  int windowFirstLine = 0;  // the text line on the window's top row
  int windowLines = 0;      // 0: every line is taken from the buffer
  std::uint16_t screenSegment = 0;
  std::uint16_t windowOffset = 0;  // of the window's top row in the screen segment
};

// The bytes of the text file as the text save writes them (ruler, the lines up
// to the last non-blank one without trailing blanks, CR LF each, the end byte),
// composed into out without allocating. Their number, or 0 when out is too small.
std::size_t composeEmergencyText(const EmergencyTextSource& source, std::span<char> out) noexcept;

}  // namespace zpa
