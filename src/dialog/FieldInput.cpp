/*
 * Edits one field on the screen and hands back its text, checked and normalised. editField makes a
 * FieldSession, start paints the value, and run takes one input after another: editing keys change
 * the cells, exit keys go to leave, which either accepts the exit or holds the cursor in the
 * field. Characters are filtered as they are typed, yet insert mode can still build a bad number,
 * so leave checks the whole text again. The outcome lies in the FieldEditor: fieldExit, fieldText,
 * fieldIncomplete and functionKeyNumber.
 */
#include "dialog/FieldInput.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "base/Messages.h"
#include "base/Text.h"
#include "dialog/FieldSession.h"
#include "platform/Key.h"

namespace zpa {

namespace {

constexpr std::uint8_t NORMAL = 0x07;
constexpr int INVERSE_ATTRIBUTE_NUMBER = 5;

bool isDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

struct NumberResult {
  int message = 0;  // 0 = the text is a number
  std::string text;
};

// The normalised form of a NUMBER field's text: d decimals, at most length characters.
NumberResult normaliseNumber(std::string_view raw, int decimals, int length) {
  // With 2 decimals and length 8, "-007.5" loses its sign and leading zeros, is filled up to
  // "7.50" and gets the sign back: "-7.50".
  std::string s = withoutTrailingBlanks(raw);
  bool minus = false;
  if (!s.empty() && s.front() == '-') {
    minus = true;
    s.erase(0, 1);
  }
  // For all zeros find_first_not_of gives npos; min turns that into the whole length, and the
  // empty rest becomes "0" or, with 2 decimals, "0.00" below.
  s.erase(0, std::min(s.size(), s.find_first_not_of('0')));

  // Screen text that never passed the typing filter (a second minus, an inner
  // blank, two points) is no number at all. Leading blanks survive only with
  // KEEP_AS_TYPED and are left alone.
  const auto bodyStart = std::min(s.size(), s.find_first_not_of(' '));
  const std::string_view body = std::string_view(s).substr(bodyStart);
  if (std::count(body.begin(), body.end(), '.') > 1 || !std::all_of(body.begin(), body.end(), [](char c) {
        return c == '.' || isDigit(static_cast<std::uint8_t>(c));
      })) {
    return {msg::NUMERIC_FIELD, {}};
  }

  // Drops only zeros: with 2 decimals "1.500" becomes "1.50", while "1.505" keeps its third digit
  // and is refused below.
  const auto dropSurplusZeros = [&s, decimals](std::size_t point) {
    while (s.size() - point - 1 > static_cast<std::size_t>(decimals) && s.back() == '0') s.pop_back();
  };

  if (decimals == 0) {
    if (const auto point = s.find('.'); point != std::string::npos) {
      dropSurplusZeros(point);
      // "12.00" has shrunk to "12." here and loses its point next; "12.5" still has a digit behind
      // the point and is refused.
      if (s.size() - point - 1 > 0) return {msg::TOO_LONG_FOR_DECIMALS, {}};
      s.pop_back();
    }
    if (s.empty()) {
      s.push_back('0');  // not s = "0": GCC 12 warns falsely about overlapping memcpy there
    } else if (minus) {
      s.insert(0, 1, '-');
    }
  } else {
    auto point = s.find('.');
    if (point == std::string::npos) {
      s.push_back('.');
      point = s.size() - 1;
      if (static_cast<int>(point + 1) + decimals > length) return {msg::TOO_LONG_FOR_DECIMALS, {}};
    }
    if (point == 0) {
      s.insert(0, 1, '0');
      point = 1;
    }
    while (s.size() - point - 1 < static_cast<std::size_t>(decimals)) s.push_back('0');
    dropSurplusZeros(point);
    if (s.size() - point - 1 != static_cast<std::size_t>(decimals)) return {msg::TOO_LONG_FOR_DECIMALS, {}};
    // A zero never carries a minus: "-0.00" comes out as "0.00".
    const bool zero = std::none_of(s.begin(), s.end(), [](char c) { return c >= '1' && c <= '9'; });
    if (!zero && minus) s.insert(0, 1, '-');
  }
  // Counts the sign and any zero put in front: with 2 decimals and length 7, "-1234" grows to
  // "-1234.00", 8 characters, and is refused.
  if (static_cast<int>(s.size()) > length) return {msg::TOO_LONG_FOR_DECIMALS, {}};
  return {0, s};
}

// The integer value of a DIGITS field as a 16-bit number: blanks are skipped,
// reading stops at anything else; nothing when it does not fit.
std::optional<int> digitsValue(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c == ' ') continue;
    if (!isDigit(static_cast<std::uint8_t>(c))) break;
    value = value * 10 + (c - '0');
    // Tested after every digit, so value is at most 32767 before the next multiplication and
    // cannot overflow.
    if (value > 32767) return std::nullopt;
  }
  return value;
}

}  // namespace

void FieldSession::start() {
  console_.color(0, 7);
  console_.locate(row_, first_);
  console_.showCursor(false);
  if (type_ == DIGITS || (type_ == NUMBER && !has(KEEP_AS_TYPED))) {
    const std::string text = fieldContent();
    // A blank field gives npos, which substr would answer with an exception; min makes the aligned
    // text empty instead.
    const auto from = std::min(text.size(), text.find_first_not_of(' '));
    const std::string aligned = text.substr(from);
    for (int c = first_; c <= last_; ++c) {
      const auto i = static_cast<std::size_t>(c - first_);
      put(c, i < aligned.size() ? static_cast<std::uint8_t>(aligned[i]) : ' ');
    }
  } else {
    for (int c = first_; c <= last_; ++c) put(c, at(c));
  }
  place();
  console_.showCursor(true);
  normalShape();
  // An empty field has no value for the first key to replace.
  if (fieldContent().find_first_not_of(' ') == std::string::npos) replaceOnType_ = false;
}

// Decides whether k may stand at the cursor and shows the message itself if not; k is a reference
// because a comma goes in as a point.
bool FieldSession::acceptedByNumber(std::uint8_t& k) {
  const int decimals = parameter_;
  if (isDigit(k)) {
    if (decimals == 0) return true;
    for (int q = first_; q <= last_; ++q) {
      if (at(q) == '.') {
        // With the point in column 10 and 2 decimals, digits are accepted up to column 12 and
        // refused from 13 on.
        if (column_ > q + decimals) {
          show(msg::TOO_MANY_DECIMALS);
          return false;
        }
        break;
      }
    }
    return true;
  }
  if (k == '-') {
    if (column_ != first_) {
      show(msg::MINUS_ONLY_AT_START);
      return false;
    }
    return true;
  }
  if (k == ',') k = '.';
  if (k == '.') {
    if (decimals == 0) {
      show(msg::INTEGER_FIELD);
      return false;
    }
    for (int q = first_; q <= last_; ++q) {
      if (at(q) == '.') {
        show(msg::POINT_ALREADY_THERE);
        return false;
      }
    }
    return true;
  }
  show(msg::NUMERIC_FIELD);
  return false;
}

void FieldSession::typeCharacter(std::uint8_t k) {
  // Capitals are made first, so that the LETTER_RANGE check below sees the final letter. The
  // umlaut codes are those of code page 437.
  if (has(UPPER_CASE)) {
    if (k >= 'a' && k <= 'z') {
      k = static_cast<std::uint8_t>(k - 32);
    } else if (k == 132) {  // ä
      k = 142;
    } else if (k == 148) {  // ö
      k = 153;
    } else if (k == 129) {  // ü
      k = 154;
    } else if (k == 225) {  // ß has no capital
      show(msg::CHARACTER_NOT_ALLOWED);
      return;
    }
  }
  switch (type_) {
    case NUMBER:
      // The letter c empties the whole field; it has to be caught here, since acceptedByNumber
      // would refuse it.
      if (k == 'c') {
        column_ = first_;
        insertOff();
        for (int c = first_; c <= last_; ++c) put(c, ' ');
        place();
        return;
      }
      if (!acceptedByNumber(k)) return;
      break;
    case YES_NO:
      if (k != 'j' && k != 'J' && k != 'n' && k != 'N') {
        show(msg::YES_OR_NO_ONLY);
        return;
      }
      break;
    case DIGITS:
      if (!isDigit(k)) {
        show(msg::DIGITS_ONLY);
        return;
      }
      break;
    case LETTER_RANGE:
      // Here parameter_ is the code of the last letter allowed: with 'D', A to D pass.
      if (k < 'A' || k > parameter_) {
        show(msg::OUT_OF_RANGE);
        return;
      }
      break;
    case FILE_PATTERN:
    case FILE_NAME:
      if (!isFileNameCharacter(k) && !(type_ == FILE_PATTERN && (k == '?' || k == '*'))) {
        show(msg::CHARACTER_NOT_ALLOWED);
        return;
      }
      break;
    default:  // FREE_TEXT, FREE_TEXT_B take every code from 32 on
      break;
  }
  if (insertMode_) {
    // Runs from the right so that each cell is copied before it is overwritten; the last cell's
    // character is lost.
    for (int c = last_; c > column_; --c) put(c, at(c - 1));
  }
  put(column_, k);
  // Typing in the last column overwrites it again and again; the cursor never
  // leaves the field (nor wraps when the field ends at column 80).
  if (column_ < last_) ++column_;
  place();
}

void FieldSession::deleteAtCursor() {
  console_.showCursor(false);
  for (int c = column_; c < last_; ++c) put(c, at(c + 1));
  put(last_, ' ');
  place();
  console_.showCursor(true);
}

// Sets exitCode only for keys that leave the field; after an editing key it stays as it came and
// run goes on.
void FieldSession::handleExtended(std::uint8_t scan, int& exitCode) {
  using namespace keys;
  switch (scan) {
    case SCAN_LEFT:
      insertOff();
      if (column_ > first_) --column_;
      break;
    case SCAN_RIGHT:
      insertOff();
      if (column_ == last_) break;
      // Outside free text the cursor stops at a blank, so this key cannot carry it past the end of
      // the value.
      if (at(column_) == ' ' && type_ != FREE_TEXT && type_ != FREE_TEXT_B) break;
      ++column_;
      break;
    case SCAN_DEL:
      deleteAtCursor();
      break;
    case SCAN_CTRL_END:
      insertOff();
      for (int c = column_; c <= last_; ++c) put(c, ' ');
      break;
    case SCAN_INS:
      if (insertMode_) {
        insertOff();
        break;
      }
      // Steps over a leading minus, because a digit inserted before it would make the number
      // invalid.
      if (type_ == NUMBER && at(column_) == '-' && column_ < last_) ++column_;
      insertMode_ = true;
      console_.setCursorShape(display_.insertCursor.start, display_.insertCursor.end);
      break;
    case SCAN_CTRL_LEFT:
      insertOff();
      column_ = first_;
      break;
    case SCAN_CTRL_RIGHT: {
      insertOff();
      int lastText = 0;
      for (int c = first_; c <= last_; ++c) {
        if (at(c) != ' ') lastText = c;
      }
      // With text in columns 10 to 12 of a field from 10 to 15 the cursor goes to 13; a full field
      // leaves it on 15.
      column_ = lastText == 0 ? first_ : std::min(lastText + 1, last_);
      break;
    }
    case SCAN_SHIFT_TAB:
    case SCAN_UP:
      exitCode = EXIT_PREVIOUS;
      break;
    case SCAN_HOME:
      exitCode = EXIT_HOME;
      break;
    case SCAN_END:
      exitCode = EXIT_END;
      break;
    case SCAN_DOWN:
      exitCode = EXIT_NEXT;
      break;
    case SCAN_PGUP:
      exitCode = EXIT_PAGE_UP;
      break;
    case SCAN_PGDN:
      exitCode = EXIT_PAGE_DOWN;
      break;
    default:
      if (functionKeyNumber(SCAN_F1, scan) != 0) exitCode = EXIT_FUNCTION_KEY;
      break;
  }
  place();
}

// Checks in a fixed order, and the first failure counts. It holds the user in the field only for
// EXIT_END and EXIT_NEXT; other exits, Escape or Up for instance, go through with the raw text and
// LEAVE_INCOMPLETE. Once the exit is accepted, the cells are repainted in normal colours.
FieldSession::LoopState FieldSession::leave(FieldEditor& out, int exitCode) {
  out.fieldExit = exitCode;
  insertOff();
  column_ = first_;
  place();
  console_.showCursor(false);

  const std::string raw = fieldContent();
  const auto length = static_cast<int>(raw.size());
  int failure = 0;
  int failureColumn = first_;
  NumberResult number;
  std::optional<int> digits;
  const int lowest = has(MIN_ONE) ? 1 : 0;
  // LAST_CELL_FREE exempts the last cell from the FULL_FIELD check: "1234 " passes in a field of
  // five.
  const std::string_view mustFill =
      has(LAST_CELL_FREE) && !raw.empty() ? std::string_view(raw).substr(0, raw.size() - 1) : raw;
  if (const auto blank = mustFill.find(' '); has(FULL_FIELD) && blank != std::string::npos) {
    failure = msg::FULL_FIELD_NOT_FILLED;
    failureColumn = first_ + static_cast<int>(blank);
  } else if (has(MANDATORY) && raw.find_first_not_of(' ') == std::string::npos) {
    failure = msg::INPUT_REQUIRED;
  } else if (type_ == NUMBER) {
    number = normaliseNumber(raw, parameter_, length);
    failure = number.message;
  } else if (type_ == DIGITS) {
    digits = digitsValue(raw);
    if (!digits || *digits < lowest || *digits > parameter_) failure = msg::OUT_OF_RANGE;
  }

  LoopState state = LoopState::LEAVE_COMPLETE;
  if (failure != 0) {
    if (exitCode == EXIT_END || exitCode == EXIT_NEXT) {
      column_ = failureColumn;
      show(failure);
      console_.showCursor(true);
      return LoopState::CONTINUE;
    }
    state = LoopState::LEAVE_INCOMPLETE;
  }

  std::string shown = raw;
  out.fieldText = raw;
  if (state == LoopState::LEAVE_COMPLETE && !has(KEEP_AS_TYPED)) {
    switch (type_) {
      case FREE_TEXT:
      case FREE_TEXT_B:
      case FILE_PATTERN:
      case FILE_NAME:
        out.fieldText = withoutTrailingBlanks(raw);
        shown = out.fieldText;
        break;
      case NUMBER:
        out.fieldText = number.text;
        // Right-aligned on the screen only: "7.50" in 8 cells gets 4 blanks before it, fieldText
        // none.
        shown =
            std::string(static_cast<std::size_t>(std::max(0, length - static_cast<int>(number.text.size()))),
                        ' ') +
            number.text;
        break;
      case DIGITS:
        out.fieldText = std::to_string(*digits);
        // A single digit gets one blank before it, so that 7 lines up with 12.
        shown = (length > 1 && *digits < 10 ? " " : "") + out.fieldText;
        break;
      default:  // YES_NO, LETTER_RANGE: as typed
        break;
    }
  }

  console_.color(7, 0);
  for (int c = first_; c <= last_; ++c) console_.setCell(row_, c, ' ', NORMAL);
  console_.locate(row_, first_);
  console_.showCursor(true);
  // A DIGITS value with more digits than columns is cut rather than written
  // past the field.
  console_.print(std::string_view(shown).substr(0, static_cast<std::size_t>(length)));
  return state;
}

void FieldSession::run(FieldEditor& out) {
  LoopState state = LoopState::CONTINUE;
  while (state == LoopState::CONTINUE) {
    const Input input = keyboard_.waitInput();
    // A message stays up until the next input, which removes it and is still carried out.
    if (messages_.messageShown == 1) {
      messages_.clearMessage();
      place();
    }
    const Key key = input.key;
    int exitCode = EXIT_NONE;
    if (input.paste) {
      pasteText(*input.paste);
    } else if (replaceOnType_ && !key.isExtended() && key.code >= 32) {
      typeOverValue(key.code);
    } else if (key.isExtended()) {
      handleExtended(key.scan, exitCode);
      if (exitCode == EXIT_FUNCTION_KEY)
        out.functionKeyNumber = keys::functionKeyNumber(keys::SCAN_F1, key.scan);
    } else if (key.code >= 32) {
      typeCharacter(key.code);
    } else if (key.code == keys::ESC) {
      exitCode = EXIT_ESCAPE;
    } else if (key.code == keys::ENTER || key.code == keys::TAB) {
      // Enter and Tab count as going on, so a failed check holds them; Escape above gets out
      // regardless.
      exitCode = EXIT_NEXT;
    } else if (key.code == keys::BACKSPACE && column_ > first_) {
      --column_;
      deleteAtCursor();
    }
    // A cursor or editing key works on the value: as under DOS from here on.
    if (key.isExtended() || key.code < 32) replaceOnType_ = false;
    if (exitCode != EXIT_NONE) state = leave(out, exitCode);
  }
  out.fieldIncomplete = state == LoopState::LEAVE_INCOMPLETE ? 1 : 0;
}

void FieldEditor::editField(const FieldDescriptor& field) {
  fieldExit = EXIT_NONE;
  // Stays in force for the whole session, in which messages come and go, and returns to 1
  // afterwards.
  messages_.messageRestoreAttribute = INVERSE_ATTRIBUTE_NUMBER;
  FieldSession session(pc_, messages_, display_, field, settings_.replaceOnType());
  session.start();
  session.run(*this);
  messages_.messageRestoreAttribute = 1;
}

}  // namespace zpa
