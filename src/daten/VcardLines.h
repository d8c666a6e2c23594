#pragma once
// The content lines of vCards 2.1, 3.0 and 4.0, streamed: folded lines
// joined, QUOTED-PRINTABLE with its soft line breaks, the character set a
// value names (CHARSET in 2.1), and text values with their escapes and
// components.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "daten/Utf8Input.h"

namespace zpa::daten {

struct VcardParameter {
  std::string name;   // upper case; a 2.1 parameter without a name ("HOME") is TYPE
  std::string value;  // without quotes
};

struct VcardProperty {
  long line = 0;     // where it begins
  std::string name;  // upper case, without its group ("item1.")
  std::vector<VcardParameter> parameters;
  std::string value;          // the bytes after the colon, QUOTED-PRINTABLE decoded
  std::size_t lostBytes = 0;  // bytes past what a line keeps, counted only
  bool noColon = false;       // not a content line: value holds the line as it stands
  // The value of a parameter (upper-case name), when the property has it.
  std::optional<std::string> parameter(std::string_view wanted) const;
  // TYPE=pref, ENCODING=b, VALUE=uri: one of a parameter's values, without regard to case.
  bool has(std::string_view name, std::string_view one) const;
};

class VcardLines {
 public:
  // A line keeps this many bytes; more (a photo, say) is only counted.
  static constexpr std::size_t MAX_LINE_BYTES = 65536;

  explicit VcardLines(const ByteInput& bytes) : bytes_(bytes) {}
  // The next content line; false at the end or on an error (error() says
  // where). A blank line comes back with an empty name and value. version21: a fold
  // keeps its blank (vCard 2.1 folds at a blank that belongs to the value).
  bool next(VcardProperty& property, bool version21);
  const std::optional<std::string>& error() const { return error_; }

 private:
  // One line of the file without its end; false at the end of the input.
  bool physicalLine(std::string& line, std::size_t& lost);
  bool fail(long line, const std::string& message);
  ByteInput bytes_;
  std::optional<std::string> error_;
  long nextLine_ = 1;
  bool started_ = false;
};

// ASCII letters in upper case, as vCard compares names and parameters.
std::string upperAscii(std::string_view text);

// A value's characters by the character set it names (none: UTF-8, which
// vCard 3.0 and 4.0 prescribe); nothing when the bytes are not of that set or
// the set is unknown (problem then says why).
std::optional<std::u32string> vcardCharacters(const VcardProperty& property, std::string& problem);

// A text value's components (separated by ";"), each a list of values
// (separated by ","; in vCard 2.1 a comma is a comma), escapes undone:
// "\n" is a line break, "\," "\;" "\\" the character.
using VcardComponents = std::vector<std::vector<std::u32string>>;
VcardComponents vcardComponents(std::u32string_view text, bool lists);
// A value that is one text: only the escapes undone.
std::u32string vcardUnescaped(std::u32string_view text);

}  // namespace zpa::daten
