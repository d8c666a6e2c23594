// A new value for a field other than key by key: the first printable key of
// a visit typed over the value shown, and pasted text.
#include <algorithm>
#include <string>
#include <string_view>

#include "base/Messages.h"
#include "base/Text.h"
#include "dialog/FieldSession.h"

namespace zpa {

// The first printable key of a visit replaces the value shown, as if the
// field had been empty. A key the field refuses leaves the value as it was,
// still to be replaced.
void FieldSession::typeOverValue(std::uint8_t k) {
  const std::string before = fieldContent();
  for (int c = first_; c <= last_; ++c) put(c, ' ');
  column_ = first_;
  typeCharacter(k);
  // Taken when it moved the cursor or left a mark; "c" in a number field
  // empties it on purpose.
  const bool taken = column_ != first_ || fieldContent().find_first_not_of(' ') != std::string::npos ||
                     (type_ == NUMBER && k == 'c');
  if (taken) {
    replaceOnType_ = false;
    return;
  }
  for (int c = first_; c <= last_; ++c)
    put(c, static_cast<std::uint8_t>(before[static_cast<std::size_t>(c - first_)]));
  column_ = first_;
  place();
}

// Pasted text goes in at the cursor, as if typed in insert mode, when the
// field's text with it fits the field; line ends are blanks. A longer paste is
// refused whole: nothing of the field is pushed out of it.
void FieldSession::pasteText(std::string_view text) {
  std::string pasted(text);
  std::replace(pasted.begin(), pasted.end(), '\n', ' ');
  // An untouched value that typing would replace is replaced by the paste too.
  const std::string content =
      replaceOnType_ ? std::string(static_cast<std::size_t>(last_ - first_ + 1), ' ') : fieldContent();
  const auto cursor = replaceOnType_ ? std::size_t{0} : static_cast<std::size_t>(column_ - first_);
  const std::string after = withoutTrailingBlanks(std::string_view(content).substr(cursor));
  const std::string whole = withoutTrailingBlanks(content.substr(0, cursor) + pasted + after);
  if (static_cast<int>(whole.size()) > last_ - first_ + 1) {
    speaker_.beep();
    return;
  }
  if (replaceOnType_) {
    for (int c = first_; c <= last_; ++c) put(c, ' ');
    column_ = first_;
    replaceOnType_ = false;
  }
  const bool wasInserting = insertMode_;
  insertMode_ = true;
  for (char c : pasted) {
    // In a number field "c" clears the field: a command, which pasted text never is.
    if (type_ == NUMBER && c == 'c') {
      show(msg::NUMERIC_FIELD);
      continue;
    }
    typeCharacter(static_cast<std::uint8_t>(c));
  }
  insertMode_ = wasInserting;
}

}  // namespace zpa
