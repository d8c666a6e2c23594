#pragma once
// One bracketed paste gathered from the terminal's bytes: everything between
// the marks ESC [ 200 ~ and ESC [ 201 ~, however the reads split it, kept up
// to LONGEST_PASTE and then cleaned into CP437 text (platform/StandIn.h,
// pastedText). KeyParser hands its buffer over while a paste is open.

#include <cstddef>
#include <optional>
#include <string>

#include "host/terminal/Charset.h"
#include "platform/StandIn.h"

namespace zpa::terminal {

// Pasted bytes kept at most; the rest of a longer paste is dropped, and the
// paste is marked cut (no screen of the program takes that much).
inline constexpr std::size_t LONGEST_PASTE = std::size_t{64} * 1024;

class PasteGathering {
 public:
  // A paste has begun and its end mark has not come yet.
  bool open() const { return open_; }
  // When buffer starts with the start mark: takes the mark off and opens a paste.
  bool begin(std::string& buffer);
  // Takes all of buffer into the open paste. Once the end mark has come, the
  // paste is closed, buffer holds the bytes after the mark, and the text
  // comes back (refused also when the paste was cut); until then nothing.
  std::optional<PastedText> take(std::string& buffer, Charset charset);

 private:
  bool open_ = false;
  std::string bytes_;  // the raw bytes of the paste so far
  bool cut_ = false;
};

}  // namespace zpa::terminal
