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

// Writes bytes into the first free candidate of the directory open as
// directoryFd. Each candidate is created with O_EXCL and O_NOFOLLOW, so that
// nothing that exists under the name (a file, a directory, a link, dangling or
// not) is written through and no existence test runs ahead of the creation; a
// name present in other letters counts as taken, as the disk matches names.
// File and directory are synced before success. Uses only calls a signal
// handler may make. 0 with the name in fileName, or an errno value (a partly
// written file is kept: part of a text is more than nothing).
int createEmergencyFile(int directoryFd, std::string_view bytes,
                        std::array<char, EMERGENCY_NAME_SIZE>& fileName) noexcept;

// The same through the disk, for the orderly end of a run: each candidate
// opened as a new file, so a name taken in any way is passed over and the
// file and directory are synced at its close. 0 and the name written, or a
// DOS error code. Shows nothing and waits for nothing.
int writeEmergencyFile(Disk& disk, std::string_view bytes, std::string& fileName);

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
