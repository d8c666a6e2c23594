/*
 * Reads one character past a plain letter to see whether the two compose. If not, the extra
 * character waits with its own place and is delivered by the following call before the input is
 * read again.
 */
#include "daten/LetterInput.h"

#include "daten/StandIn.h"

namespace zpa::daten {

bool LetterInput::next(std::u32string& source) {
  source.clear();
  char32_t c = 0;
  if (hasAhead_) {
    c = ahead_;
    line_ = aheadLine_;
    column_ = aheadColumn_;
    hasAhead_ = false;
  } else {
    if (!input_.next(c)) return false;
    line_ = input_.line();
    column_ = input_.column();
  }
  source.push_back(c);
  // Only a plain letter takes a mark; after anything else (a line end) nothing is read ahead.
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return true;
  char32_t after = 0;
  // The input ended after a letter: the letter is still delivered, and the next call returns
  // false.
  if (!input_.next(after)) return true;
  if (composedLetter(c, after) != 0) {
    source.push_back(after);
  } else {
    ahead_ = after;
    hasAhead_ = true;
    aheadLine_ = input_.line();
    aheadColumn_ = input_.column();
  }
  return true;
}

bool LetterInput::skipIf(char32_t c) {
  // A waiting character comes before whatever the input holds, so it alone is compared.
  if (!hasAhead_) return input_.skipIf(c);
  if (ahead_ != c) return false;
  hasAhead_ = false;
  return true;
}

char32_t letterOf(std::u32string_view source) {
  // source must not be empty; next() fills it with one or two characters.
  return source.size() == 2 ? composedLetter(source[0], source[1]) : source.front();
}

}  // namespace zpa::daten
