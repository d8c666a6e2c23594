/*
 * Turns script text into a list of steps in a single pass. Parser::run looks at the character at
 * position_ and hands over to the method for that form, which moves position_ past what it read or
 * records an error. The content of angle brackets goes from bracket through directiveOrKey to
 * keyNotation, which asks keyByName for the key. The first error ends the loop and drops the steps
 * gathered so far, so a caller gets either the complete script or an error with its line and
 * column.
 */
#include "host/replay/Script.h"

#include <array>
#include <cctype>
#include <charconv>

#include "codepage/Cp437.h"
#include "platform/StandIn.h"

namespace zpa::replay {

namespace {

// Longest repeat a script may ask for; more is surely a typing mistake.
constexpr long MAX_REPEAT = 1'000'000'000;
constexpr std::string_view PASTE_OPEN = "<paste>";
// The opening mark is compared without regard to case, but pasted() looks for this one with a
// plain find, so it must be in lower case.
constexpr std::string_view PASTE_CLOSE = "</paste>";

struct NamedKey {
  std::string_view name;
  Key key;
};

// Searched from the front without regard to case. A new entry needs the array size raised with it.
// "lt" is needed because a bare "<" opens a bracket.
constexpr std::array<NamedKey, 25> NAMED_KEYS = {{
    {"Enter", Key::character(keys::ENTER)},
    {"Esc", Key::character(keys::ESC)},
    {"Tab", Key::character(keys::TAB)},
    {"S-Tab", Key::extended(keys::SCAN_SHIFT_TAB)},
    {"BS", Key::character(keys::BACKSPACE)},
    {"Space", Key::character(keys::SPACE)},
    {"lt", Key::character('<')},
    {"Up", Key::extended(keys::SCAN_UP)},
    {"Down", Key::extended(keys::SCAN_DOWN)},
    {"Left", Key::extended(keys::SCAN_LEFT)},
    {"Right", Key::extended(keys::SCAN_RIGHT)},
    {"Home", Key::extended(keys::SCAN_HOME)},
    {"End", Key::extended(keys::SCAN_END)},
    {"PgUp", Key::extended(keys::SCAN_PGUP)},
    {"PgDn", Key::extended(keys::SCAN_PGDN)},
    {"Ins", Key::extended(keys::SCAN_INS)},
    {"Del", Key::extended(keys::SCAN_DEL)},
    {"Center", Key::extended(keys::SCAN_CENTER)},
    {"C-Left", Key::extended(keys::SCAN_CTRL_LEFT)},
    {"C-Right", Key::extended(keys::SCAN_CTRL_RIGHT)},
    {"C-End", Key::extended(keys::SCAN_CTRL_END)},
    {"C-Home", Key::extended(keys::SCAN_CTRL_HOME)},
    {"C-PgUp", Key::extended(keys::SCAN_CTRL_PGUP)},
    {"C-PgDn", Key::extended(keys::SCAN_CTRL_PGDN)},
    {"gt", Key::character('>')},
}};

// Compares byte by byte. The casts matter, because std::tolower is undefined for negative char
// values, which bytes of UTF-8 text can be.
bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool startsWithLetters(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && sameLetters(text.substr(0, start.size()), start);
}

// The word must end the text or be followed by a space: "snap" and "snap A" match, "snapshot" does
// not and goes on to the key names.
bool startsWithWord(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && sameLetters(text.substr(0, word.size()), word) &&
         (text.size() == word.size() || text[word.size()] == ' ');
}

// The result is a view into the same characters, empty when text holds nothing but spaces and
// tabs.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A whole decimal number without sign, or nothing.
std::optional<long> number(std::string_view text) {
  long value = 0;
  // from_chars would accept a minus sign, so the first character has to be a digit.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters, as in "12x", and values too large for long are both refused.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The one character of text in CP437, or its stand-in, if text is exactly one
// character that has either.
std::optional<std::string> singleCharacter(std::string_view text) {
  std::size_t position = 0;
  char32_t codePoint = 0;
  // After one decoded character nothing may be left: "ab" stops at position 1 of 2 and gives
  // nothing.
  if (!decodeUtf8(text, position, codePoint) || position != text.size()) return std::nullopt;
  if (codePoint < 0x20 || codePoint == 0x7F) {
    const auto byte = unicodeToCp437(codePoint);
    return byte ? std::optional<std::string>(std::string(1, static_cast<char>(*byte))) : std::nullopt;
  }
  return cp437OrStandIn(codePoint);
}

// F1..F10 after a prefix: the offset 0..9, or nothing.
std::optional<int> functionKeyIndex(std::string_view name) {
  // "F10" gives number 10 and so offset 9; "F" alone, "F0" and "F11" give nothing.
  if (name.size() < 2 || (name[0] != 'F' && name[0] != 'f')) return std::nullopt;
  const auto n = number(name.substr(1));
  if (!n || *n < 1 || *n > 10) return std::nullopt;
  return static_cast<int>(*n - 1);
}

// The range is checked before the cast, as 300 would otherwise wrap to 44. Zero is refused for
// both kinds of key.
std::optional<Key> codeKey(std::string_view argument, bool extended) {
  const auto n = number(trimmed(argument));
  if (!n || *n < 1 || *n > 255) return std::nullopt;
  const auto value = static_cast<std::uint8_t>(*n);
  return extended ? Key::extended(value) : Key::character(value);
}

// Good for one run, since run() moves the result out. text_ is only a view, so the script must
// outlive the parser; the steps and the error message hold strings of their own.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  ParseResult run() {
    // The paste mark has to be tested before the general bracket, which would look up "paste" as a
    // key name. Line ends between steps are skipped, so a script has to write <Enter> to press
    // that key.
    while (position_ < text_.size() && !result_.error) {
      const char c = text_[position_];
      if (c == '\n' || c == '\r') {
        ++position_;
      } else if (c == '<' && startsWithLetters(text_.substr(position_), PASTE_OPEN)) {
        pasted();
      } else if (c == '<') {
        bracket();
      } else {
        plainCharacter();
      }
    }
    if (result_.error) result_.steps.clear();
    return std::move(result_);
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  ParseResult result_;

  void fail(std::size_t at, std::string message) {
    ScriptError error;
    error.line = 1;
    error.column = 1;
    std::size_t i = 0;
    while (i < at && i < text_.size()) {
      if (text_[i] == '\n') {
        ++error.line;
        error.column = 1;
        ++i;
        continue;
      }
      char32_t ignored = 0;
      // A byte that does not decode is stepped over by hand and counted as one column, so the walk
      // still reaches its goal.
      if (!decodeUtf8(text_, i, ignored)) ++i;
      ++error.column;
    }
    error.message = std::move(message);
    result_.error = std::move(error);
  }

  // A count of 0, as in <Down*0>, leaves no step at all; this keeps the promise in KeyStep that
  // count is never 0.
  void addKey(Key key, bool typedAhead, long count) {
    if (count > 0) result_.steps.emplace_back(KeyStep{key, typedAhead, count});
  }

  void plainCharacter() {
    const std::size_t start = position_;
    char32_t codePoint = 0;
    if (!decodeUtf8(text_, position_, codePoint)) {
      fail(start, "the script is not valid UTF-8");
      return;
    }
    // A character code page 437 lacks is typed as its stand-in, as the terminal does.
    const auto bytes = codePoint >= 0x20 ? cp437OrStandIn(codePoint) : std::nullopt;
    // Reached with bytes empty for a code below 0x20 or a character without an entry, so at most
    // one of bytes and byte is set.
    const auto byte = bytes ? std::nullopt : unicodeToCp437(codePoint);
    if (!bytes && !byte) {
      fail(start, "character without a code page 437 code or stand-in: \"" +
                      std::string(text_.substr(start, position_ - start)) + "\"");
      return;
    }
    if (byte) {
      addKey(Key::character(*byte), false, 1);
      return;
    }
    for (char c : *bytes) addKey(Key::character(static_cast<std::uint8_t>(c)), false, 1);
  }

  // Everything up to the closing mark is taken literally: "<Enter>" in it is seven characters of
  // text, and line ends are kept.
  void pasted() {
    const std::size_t open = position_;
    const std::size_t from = open + PASTE_OPEN.size();
    const std::size_t close = text_.find(PASTE_CLOSE, from);
    if (close == std::string_view::npos) {
      fail(open, "<paste> without its closing </paste>");
      return;
    }
    std::u32string characters;
    for (std::size_t at = from; at < close;) {
      char32_t c = 0;
      const std::size_t here = at;
      // Cutting the view at close keeps a broken sequence from reading into the closing mark. The
      // view still starts at 0, so at remains an offset into the whole script, as fail() needs.
      if (!decodeUtf8(text_.substr(0, close), at, c)) {
        fail(here, "the script is not valid UTF-8");
        return;
      }
      characters.push_back(c);
    }
    const PastedText text = pastedText(characters);
    result_.steps.emplace_back(PasteStep{text.text, text.refused});
    position_ = close + PASTE_CLOSE.size();
  }

  void bracket() {
    const std::size_t open = position_;
    const std::size_t first = open + 1;
    // Any "#" right after the bracket starts a comment, so <#> is an empty comment and not the
    // character. The first ">" ends it, whatever the text around it.
    if (first < text_.size() && text_[first] == '#') {
      // Comments may run over several lines.
      const auto close = text_.find('>', first);
      if (close == std::string_view::npos) {
        fail(open, "comment without its closing \">\"");
        return;
      }
      position_ = close + 1;
      return;
    }
    // The content runs to the first ">" after its first character, so <>> is ">".
    std::size_t afterFirst = first;
    char32_t ignored = 0;
    // Steps over a whole character, not a byte. In <>> the first ">" is skipped and the search
    // below finds the second, leaving ">" as the content.
    if (first >= text_.size() || !decodeUtf8(text_, afterFirst, ignored)) {
      fail(open, "\"<\" without its closing \">\" (write <lt> for the character)");
      return;
    }
    const auto close = text_.find('>', afterFirst);
    // The ban on line ends makes a forgotten ">" an error at its own "<", instead of swallowing
    // text up to a bracket on a later line.
    if (close == std::string_view::npos ||
        text_.substr(first, close - first).find_first_of("\r\n") != std::string_view::npos) {
      fail(open, "\"<\" without its closing \">\" on the same line (write <lt> for the character)");
      return;
    }
    position_ = close + 1;
    directiveOrKey(open, text_.substr(first, close - first));
  }

  void directiveOrKey(std::size_t at, std::string_view content) {
    // Tested before trimming, which would leave nothing of the blank in < >.
    if (const auto bytes = singleCharacter(content)) {
      for (char c : *bytes) addKey(Key::character(static_cast<std::uint8_t>(c)), false, 1);
      return;
    }
    const std::string_view body = trimmed(content);
    // Directive words are tried before key names, and what follows the word is its argument. A
    // bare <snap> is allowed and has an empty label.
    if (startsWithWord(body, "snap")) {
      result_.steps.emplace_back(SnapStep{std::string(trimmed(body.substr(4)))});
      return;
    }
    if (startsWithWord(body, "png")) {
      const std::string_view file = trimmed(body.substr(3));
      if (file.empty()) {
        fail(at, "<png> needs the name of the picture file");
        return;
      }
      result_.steps.emplace_back(PictureStep{std::string(file)});
      return;
    }
    if (startsWithWord(body, "set")) {
      setting(at, trimmed(body.substr(3)));
      return;
    }
    keyNotation(at, body);
  }

  // Takes the notation apart from the outside in: <~Down*7> loses "~", then "*7", and "Down" is
  // looked up with count 7.
  void keyNotation(std::size_t at, std::string_view body) {
    std::string_view name = body;
    const bool typedAhead = name.size() > 1 && name.front() == '~';
    if (typedAhead) name.remove_prefix(1);
    long count = 1;
    // The last star counts, and not one in first place, so <**3> is the key "*" three times. If no
    // number follows the star, it stays part of the name.
    if (const auto star = name.rfind('*'); star != std::string_view::npos && star > 0) {
      if (const auto n = number(name.substr(star + 1))) {
        if (*n > MAX_REPEAT) {
          fail(at, "repeat count too large in <" + std::string(body) + ">");
          return;
        }
        count = *n;
        name = name.substr(0, star);
      }
    }
    const auto key = keyByName(name);
    if (!key) {
      fail(at, "unknown key <" + std::string(body) + ">");
      return;
    }
    addKey(*key, typedAhead, count);
  }

  void setting(std::size_t at, std::string_view rest) {
    const auto space = rest.find(' ');
    // Without a space, find gives npos and substr takes all of rest; value is then empty and each
    // setting below refuses it.
    const std::string_view what = rest.substr(0, space);
    const std::string_view value = space == std::string_view::npos ? "" : trimmed(rest.substr(space + 1));
    const bool off = sameLetters(value, "off");
    SetStep step;
    if (sameLetters(what, "write-protect")) {
      step.what = SetStep::What::WRITE_PROTECT;
      if (sameLetters(value, "on")) {
        step.value = 1;
      } else if (off) {
        step.value = 0;
      } else {
        fail(at, "<set write-protect> takes on or off");
        return;
      }
    } else if (sameLetters(what, "disk-full-after") || sameLetters(what, "printer-fail-after")) {
      step.what = sameLetters(what, "disk-full-after") ? SetStep::What::DISK_FULL_AFTER
                                                       : SetStep::What::PRINTER_FAIL_AFTER;
      // With "off" the value stays empty, which differs from 0, a limit of no bytes.
      if (!off) {
        step.value = number(value);
        if (!step.value) {
          fail(at, "<set " + std::string(what) + "> takes a number of bytes or off");
          return;
        }
      }
    } else if (sameLetters(what, "printer-status")) {
      step.what = SetStep::What::PRINTER_STATUS;
      step.value = number(value);
      // number() never gives a negative value, so only the upper bound needs a test.
      if (!step.value || *step.value > 255) {
        fail(at, "<set printer-status> takes a status byte 0-255");
        return;
      }
    } else {
      fail(at, "unknown setting <set " + std::string(rest) +
                   "> (write-protect, disk-full-after, printer-status, printer-fail-after)");
      return;
    }
    result_.steps.emplace_back(step);
  }
};

}  // namespace

// The order decides: a single character stands for itself, then come the table, "key N" and "scan
// N", plain function keys, and last the prefixed ones. The table holds names such as "C-Left"
// whole, so they never reach the prefix code.
std::optional<Key> keyByName(std::string_view name) {
  // One key only: a stand-in of several characters is no key name (<€*3>).
  if (const auto bytes = singleCharacter(name); bytes && bytes->size() == 1)
    return Key::character(static_cast<std::uint8_t>(bytes->front()));
  for (const auto& named : NAMED_KEYS) {
    if (sameLetters(name, named.name)) return named.key;
  }
  if (startsWithWord(name, "key")) return codeKey(name.substr(3), false);
  if (startsWithWord(name, "scan")) return codeKey(name.substr(4), true);
  if (const auto f = functionKeyIndex(name))
    return Key::extended(keys::functionKeyScan(keys::SCAN_F1, *f + 1));
  if (name.size() >= 3 && name[1] == '-') {
    const char prefix = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    const std::string_view rest = name.substr(2);
    if (const auto f = functionKeyIndex(rest)) {
      // For "S-F3" this picks the first shifted scan code, and *f + 1 turns offset 2 back into key
      // number 3. The 0 marks a prefix other than S, C or A.
      const std::uint8_t first = prefix == 'S'   ? keys::SCAN_SHIFT_F1
                                 : prefix == 'C' ? keys::SCAN_CTRL_F1
                                 : prefix == 'A' ? keys::SCAN_ALT_F1
                                                 : 0;
      if (first != 0) return Key::extended(keys::functionKeyScan(first, *f + 1));
    }
  }
  // A scan of 0 means that the character after "A-" has no Alt code, and the name is then unknown.
  if (name.size() == 3 && (name[0] == 'A' || name[0] == 'a') && name[1] == '-') {
    if (const auto scan = keys::altLetterScan(name[2]); scan != 0) return Key::extended(scan);
  }
  return std::nullopt;
}

ParseResult parseScript(std::string_view utf8) {
  return Parser(utf8).run();
}

}  // namespace zpa::replay
