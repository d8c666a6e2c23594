#pragma once
// A key script for the replay front end, parsed once before the program
// starts: keys (plain or typed ahead, with a repeat count), snapshots and
// fault settings, in script order. Comments and line ends leave nothing.
//
//   text            typed as it stands (UTF-8, converted to CP437)
//   <Enter> <F3>    a named key;  <key N> a character code;  <scan N> 0 + scan code
//   <ä>             any single character
//   <Down*7>        a key repeated;  <~Esc> a key typed ahead (seen by polls)
//   <snap LABEL>    a snapshot;  <# text> a comment
//   <png FILE>      the screen drawn as a PNG picture into FILE
//   <set write-protect on|off>  <set disk-full-after N|off>
//   <set printer-status N>      <set printer-fail-after N|off>
//   <paste>text</paste>         pasted text, as a terminal brackets it (line ends in it are kept)
//
// A character code page 437 lacks is typed as its stand-in (€ as "EUR").

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Key.h"

namespace zpa::replay {

struct KeyStep {
  Key key;
  bool typedAhead = false;
  long count = 1;  // repeats; never 0 in a parsed script
  friend bool operator==(const KeyStep&, const KeyStep&) = default;
};

struct SnapStep {
  std::string label;  // may be empty
  friend bool operator==(const SnapStep&, const SnapStep&) = default;
};

struct PictureStep {
  std::string file;  // never empty in a parsed script
  friend bool operator==(const PictureStep&, const PictureStep&) = default;
};

struct SetStep {
  enum class What { WRITE_PROTECT, DISK_FULL_AFTER, PRINTER_STATUS, PRINTER_FAIL_AFTER };
  What what = What::WRITE_PROTECT;
  // write-protect: 1 on, 0 off; the others the number, nothing for "off".
  std::optional<long> value;
  friend bool operator==(const SetStep&, const SetStep&) = default;
};

// Pasted text in CP437, byte 10 ending a line (platform/StandIn.h, pastedText).
struct PasteStep {
  std::string text;
  bool refused = false;  // a character without a stand-in was left out
  friend bool operator==(const PasteStep&, const PasteStep&) = default;
};

using Step = std::variant<KeyStep, SnapStep, SetStep, PasteStep, PictureStep>;

struct ScriptError {
  int line = 0;    // 1-based
  int column = 0;  // 1-based, in characters
  std::string message;
};

struct ParseResult {
  std::vector<Step> steps;
  std::optional<ScriptError> error;  // set: the script is refused as a whole
};

ParseResult parseScript(std::string_view utf8);

// The key a name inside angle brackets stands for (without "~" or "*N"):
// "Enter", "A-X", "C-PgUp", "key 65", "scan 59", or one character.
std::optional<Key> keyByName(std::string_view name);

}  // namespace zpa::replay
