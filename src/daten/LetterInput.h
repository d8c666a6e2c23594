#pragma once
// The letters of a UTF-8 text: a letter and a combining mark after it taken
// together, as they are one letter ("u" U+0308 is "ü"). Each comes with the
// place of its first character.

#include <string>

#include "daten/Utf8Input.h"

namespace zpa::daten {

class LetterInput {
 public:
  explicit LetterInput(Utf8Input& input) : input_(input) {}
  // The characters of the next letter (one, or a letter and its mark); false at the end.
  bool next(std::u32string& source);
  // Takes the next character when it is c (for the LF of a CR LF).
  bool skipIf(char32_t c);
  long line() const { return line_; }
  long column() const { return column_; }

 private:
  Utf8Input& input_;
  // The character read after a letter that takes no mark from it, kept for the next call.
  bool hasAhead_ = false;
  char32_t ahead_ = 0;
  long aheadLine_ = 0;
  long aheadColumn_ = 0;
  long line_ = 1;
  long column_ = 0;
};

// The one character that a letter and the combining mark after it make, or the one character.
char32_t letterOf(std::u32string_view source);

}  // namespace zpa::daten
