/*
 * Turns the bytes a terminal sends into DOS keys, pastes and refused characters. feed only appends
 * to buffer_; nextInput runs drain, which decodes from the front of buffer_ into the queue ready_
 * and hands out the oldest entry. The decode functions are const: they report a step and a length,
 * and drain erases the bytes. When the bytes could still be the start of something longer they
 * answer MORE and buffer_ is kept; timeout drains again with final set, which settles such a rest.
 * Sequences from addSequence are tried before the built-in rules for escape sequences, single
 * bytes and high bytes.
 */
#include "host/terminal/KeyParser.h"

#include <array>

#include "codepage/Cp437.h"
#include "codepage/Utf8.h"
#include "platform/StandIn.h"

namespace zpa::terminal {

namespace {

constexpr char ESC = 0x1B;
// xterm's modifier parameter is 1 + these bits.
constexpr int SHIFT = 1;
constexpr int ALT = 2;
constexpr int CTRL = 4;
// A sequence longer than this without its final byte is garbage.
constexpr std::size_t LONGEST_SEQUENCE = 32;

// A key before its modifiers are applied. FKEY needs its number beside it, which travels in the fn
// arguments; NONE ends as no key in specialKey.
enum class Base {
  NONE,
  UP,
  DOWN,
  RIGHT,
  LEFT,
  HOME,
  END,
  CENTER,
  PGUP,
  PGDN,
  INS,
  DEL,
  FKEY,
  BACKTAB,
  ENTER
};

Key extended(std::uint8_t scan) {
  return Key::extended(scan);
}

// n must be 1 to 12; the callers check that. A scan code stands for one modifier at most, so Alt
// wins over Ctrl and Ctrl over Shift. n = 3 with Ctrl gives SCAN_CTRL_F1 + 2.
Key functionKey(int n, int mods) {
  if (n == 11 || n == 12) {
    const int i = n - 11;  // F11/F12 of the enhanced keyboard
    if (mods & ALT) return extended(static_cast<std::uint8_t>(keys::SCAN_ALT_F11 + i));
    if (mods & CTRL) return extended(static_cast<std::uint8_t>(keys::SCAN_CTRL_F11 + i));
    if (mods & SHIFT) return extended(static_cast<std::uint8_t>(keys::SCAN_SHIFT_F11 + i));
    return extended(static_cast<std::uint8_t>(keys::SCAN_F11 + i));
  }
  const int i = n - 1;
  if (mods & ALT) return extended(static_cast<std::uint8_t>(keys::SCAN_ALT_F1 + i));
  if (mods & CTRL) return extended(static_cast<std::uint8_t>(keys::SCAN_CTRL_F1 + i));
  if (mods & SHIFT) return extended(static_cast<std::uint8_t>(keys::SCAN_SHIFT_F1 + i));
  return extended(static_cast<std::uint8_t>(keys::SCAN_F1 + i));
}

// The DOS key of a cursor-block or function key with xterm modifier bits.
// Modifiers DOS has no code for are dropped (Shift+Up is Up).
std::optional<Key> specialKey(Base base, int fn, int mods) {
  // Ctrl makes a difference only for Left, Right, Home, End and the page keys; Ctrl+Up or Ctrl+Del
  // gives the plain key.
  const bool ctrl = (mods & CTRL) != 0;
  switch (base) {
    case Base::UP:
      return extended(keys::SCAN_UP);
    case Base::DOWN:
      return extended(keys::SCAN_DOWN);
    case Base::RIGHT:
      return extended(ctrl ? keys::SCAN_CTRL_RIGHT : keys::SCAN_RIGHT);
    case Base::LEFT:
      return extended(ctrl ? keys::SCAN_CTRL_LEFT : keys::SCAN_LEFT);
    case Base::HOME:
      return extended(ctrl ? keys::SCAN_CTRL_HOME : keys::SCAN_HOME);
    case Base::END:
      return extended(ctrl ? keys::SCAN_CTRL_END : keys::SCAN_END);
    case Base::PGUP:
      return extended(ctrl ? keys::SCAN_CTRL_PGUP : keys::SCAN_PGUP);
    case Base::PGDN:
      return extended(ctrl ? keys::SCAN_CTRL_PGDN : keys::SCAN_PGDN);
    case Base::CENTER:
      return extended(keys::SCAN_CENTER);
    case Base::INS:
      return extended(keys::SCAN_INS);
    case Base::DEL:
      return extended(keys::SCAN_DEL);
    case Base::BACKTAB:
      return extended(keys::SCAN_SHIFT_TAB);
    case Base::ENTER:
      return Key::character(keys::ENTER);
    case Base::FKEY:
      if (fn >= 1 && fn <= 12) return functionKey(fn, mods);
      return std::nullopt;
    case Base::NONE:
      break;
  }
  return std::nullopt;
}

// Alt+letter, Alt+digit, Alt+- and Alt+= as DOS scan codes.
std::optional<Key> altKey(char32_t c) {
  // Without this bound the cast to char would cut larger codes down to ASCII: U+0161 would become
  // 0x61 and pass for Alt+a.
  if (c < 0x80) {
    const char ch = static_cast<char>(c);
    if (const std::uint8_t scan = keys::altLetterScan(ch)) return extended(scan);
    // '4' gives SCAN_ALT_1 + 3. '0' would come out one below SCAN_ALT_1, so it has its own line.
    if (ch >= '1' && ch <= '9') return extended(static_cast<std::uint8_t>(keys::SCAN_ALT_1 + (ch - '1')));
    if (ch == '0') return extended(keys::SCAN_ALT_0);
    if (ch == '-') return extended(keys::SCAN_ALT_MINUS);
    if (ch == '=') return extended(keys::SCAN_ALT_EQUALS);
  }
  return std::nullopt;
}

// A character reported with modifiers (CSI u, modifyOtherKeys).
std::optional<Key> characterKey(char32_t c, int mods) {
  // Alt is tried first, so Ctrl+Alt+letter is the Alt key. A character without an Alt code goes on
  // below as if Alt were not held.
  if (mods & ALT) {
    if (auto k = altKey(c)) return k;
  }
  // Must come before the test for control codes, which would return a plain Tab.
  if (c == 9 && (mods & SHIFT)) return extended(keys::SCAN_SHIFT_TAB);
  if (c == 127 || c == 8) return Key::character(keys::BACKSPACE);
  if (c < 0x20) return Key::character(static_cast<std::uint8_t>(c));
  // The low five bits make the control code, the same for both cases: 'c' (0x63) and 'C' (0x43)
  // both give 3.
  if ((mods & CTRL) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
    return Key::character(static_cast<std::uint8_t>(c & 0x1F));
  // The code may be that of the unshifted key, so Shift+'a' (97) becomes 'A' (65). Only ASCII
  // letters are raised.
  if ((mods & SHIFT) && c >= 'a' && c <= 'z') c -= 32;
  if (auto b = unicodeToCp437(c); b && *b != 0) return Key::character(*b);
  return std::nullopt;
}

// Sets fn only together with FKEY; otherwise the caller's value stays.
Base tildeBase(int code, int& fn) {
  switch (code) {
    case 1:
    case 7:
      return Base::HOME;
    case 2:
      return Base::INS;
    case 3:
      return Base::DEL;
    case 4:
    case 8:
      return Base::END;
    case 5:
      return Base::PGUP;
    case 6:
      return Base::PGDN;
    default:
      break;
  }
  // The index plus one is the function key's number. The codes skip 16 and 22, so a subtraction
  // would not do: 17 is at index 5 and means F6.
  static constexpr std::array<int, 12> F = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (std::size_t i = 0; i < F.size(); ++i) {
    if (F[i] == code) {
      fn = static_cast<int>(i) + 1;
      return Base::FKEY;
    }
  }
  return Base::NONE;
}

Base letterBase(char final, int& fn) {
  switch (final) {
    case 'A':
      return Base::UP;
    case 'B':
      return Base::DOWN;
    case 'C':
      return Base::RIGHT;
    case 'D':
      return Base::LEFT;
    case 'H':
      return Base::HOME;
    case 'F':
      return Base::END;
    case 'E':
    case 'G':
      return Base::CENTER;
    case 'Z':
      return Base::BACKTAB;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      // 'P' to 'S' are F1 to F4: 'R' - 'P' + 1 is 3.
      fn = final - 'P' + 1;
      return Base::FKEY;
    default:
      return Base::NONE;
  }
}

// Values that were not given stay 0, so value[0] may be read even when count is 0.
struct Parameters {
  std::array<int, 4> value{};
  int count = 0;
};

// Splits "1;5" (sub-parameters after ':' are skipped). Empty parameters are 0.
Parameters parameters(std::string_view text) {
  Parameters p;
  bool sub = false;
  bool any = false;
  for (char c : text) {
    if (c == ';') {
      // Closes the current parameter. "1;5" puts 1 in value[0], moves count to 1, puts 5 in
      // value[1], and the end of the text makes count 2. Parameters after the fourth are ignored.
      if (p.count < static_cast<int>(p.value.size())) ++p.count;
      sub = false;
      any = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub && p.count < static_cast<int>(p.value.size())) {
      auto& v = p.value[static_cast<std::size_t>(p.count)];
      // Growth stops at six digits (99999 becomes 999999 at most), so a long run of digits cannot
      // overflow the int.
      if (v < 100000) v = v * 10 + (c - '0');
      any = true;
    }
  }
  // The last parameter has no ';' behind it and is counted here. Empty text leaves count at 0,
  // which tells "no parameter" from a parameter of 0.
  if ((any || !text.empty()) && p.count < static_cast<int>(p.value.size())) ++p.count;
  return p;
}

// 6 gives 5, which is SHIFT | CTRL. 0 (empty) and 1 both mean no modifier.
int modifierBits(int parameter) {
  return parameter > 1 ? parameter - 1 : 0;
}

std::optional<Key> csiKey(std::string_view params, char final, int extraMods) {
  const Parameters p = parameters(params);
  int fn = 0;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    int mods = p.count >= 2 ? modifierBits(p.value[1]) : 0;
    if (final == '^') mods |= CTRL;  // rxvt spells the modifiers with the final byte
    if (final == '$') mods |= SHIFT;
    if (final == '@') mods |= CTRL | SHIFT;
    // Here the modifier comes second and the character third: "27;5;105" is Ctrl+i, which
    // characterKey turns into 9. It has to be caught before tildeBase, which knows no key 27.
    if (p.value[0] == 27 && p.count >= 3) {  // xterm modifyOtherKeys
      return characterKey(static_cast<char32_t>(p.value[2]), modifierBits(p.value[1]) | extraMods);
    }
    const Base base = tildeBase(p.value[0], fn);
    return specialKey(base, fn, mods | extraMods);
  }
  if (final == 'u') {  // CSI code ; modifiers u
    // An empty first parameter reads as 0 and names no character.
    if (p.count < 1 || p.value[0] == 0) return std::nullopt;
    const int mods = p.count >= 2 ? modifierBits(p.value[1]) : 0;
    return characterKey(static_cast<char32_t>(p.value[0]), mods | extraMods);
  }
  // The modifier is again the second parameter: "1;5" with final 'C' is Ctrl+Right. An unknown
  // letter gives NONE and so no key.
  const Base base = letterBase(final, fn);
  const int mods = p.count >= 2 ? modifierBits(p.value[1]) : 0;
  return specialKey(base, fn, mods | extraMods);
}

std::optional<Key> ss3Key(std::string_view params, char final, int extraMods) {
  const Parameters p = parameters(params);
  // "ESC O 5 P" (old xterm) and "ESC O 1 ; 5 P" both carry the modifier last.
  const int mods = (p.count >= 2   ? modifierBits(p.value[1])
                    : p.count == 1 ? modifierBits(p.value[0])
                                   : 0) |
                   extraMods;
  int fn = 0;
  switch (final) {
    case 'M':
      return Key::character(keys::ENTER);
    case 'u':
      return extended(keys::SCAN_CENTER);  // keypad 5 in application mode
    case 'a':
      return specialKey(Base::UP, 0, mods | CTRL);  // rxvt's Ctrl+cursor keys
    case 'b':
      return specialKey(Base::DOWN, 0, mods | CTRL);
    case 'c':
      return specialKey(Base::RIGHT, 0, mods | CTRL);
    case 'd':
      return specialKey(Base::LEFT, 0, mods | CTRL);
    case 'X':
      return Key::character('=');
    default:
      break;
  }
  // The final byte's distance from 'j' is the index into PAD: 'p' is 6, the digit 0. 'u' does not
  // get here, as the switch has already made it the centre key.
  if (final >= 'j' && final <= 'y') {
    // The application keypad: * + , - . / and the digits.
    static constexpr std::string_view PAD = "*+,-./0123456789";
    return Key::character(static_cast<std::uint8_t>(PAD[static_cast<std::size_t>(final - 'j')]));
  }
  const Base base = letterBase(final, fn);
  return specialKey(base, fn, mods);
}

// Length of a control sequence starting after its introducer (at position
// start): parameter bytes, intermediate bytes, one final byte. 0 when it is
// not finished yet, npos when a byte cannot belong to it.
std::size_t sequenceEnd(std::string_view bytes, std::size_t start) {
  for (std::size_t i = start; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // The result is one past the final byte, so it is above start and 0 remains free for "not
    // finished".
    if (b >= 0x40 && b <= 0x7E) return i + 1;
    if (b < 0x20 || b > 0x3F) return std::string_view::npos;
  }
  return 0;
}

}  // namespace

// Sequences of fewer than two bytes are ignored. Adding the same bytes again replaces the key, so
// no two entries are equal.
void KeyParser::addSequence(std::string_view bytes, Key key) {
  if (bytes.size() < 2) return;
  for (auto& s : sequences_) {
    if (s.bytes == bytes) {
      s.key = key;
      return;
    }
  }
  sequences_.push_back({std::string(bytes), key});
  // Lets decode skip the search for bytes that start no sequence; every entry of sequences_ needs
  // its bit set here.
  sequenceStarts_.set(static_cast<unsigned char>(bytes[0]));
}

// Applies to bytes still in buffer_ as well; input already in ready_ stays as decoded. For the
// Latin charsets metaBit_ has no effect (decodeHigh).
void KeyParser::setCharset(Charset charset, bool metaSetsEighthBit) {
  charset_ = charset;
  metaBit_ = metaSetsEighthBit;
}

void KeyParser::feed(std::string_view bytes) {
  buffer_.append(bytes);
}

// An empty result may leave undecided bytes in buffer_, such as a lone ESC. After timeout() a
// further call fetches what they became.
std::optional<ParsedInput> KeyParser::nextInput() {
  drain(false);
  if (ready_.empty()) return std::nullopt;
  ParsedInput input = std::move(ready_.front());
  ready_.pop_front();
  return input;
}

// Pastes and refused characters are thrown away on the way to the next key; a caller that wants
// them uses nextInput.
std::optional<Key> KeyParser::next() {
  while (auto input = nextInput()) {
    if (input->kind == ParsedInput::Kind::KEY) return input->key;
  }
  return std::nullopt;
}

// For when no more bytes have followed for a while. It only fills ready_; the input is fetched
// with nextInput or next.
void KeyParser::timeout() {
  drain(true);
}

// Each pass either shortens the input, moves the paste on, or returns. Input is queued in the
// order of its bytes.
void KeyParser::drain(bool final) {
  while (!buffer_.empty()) {
    if (paste_.open()) {
      // An unfinished paste waits for its end mark, delay or not.
      auto pasted = paste_.take(buffer_, charset_);
      if (!pasted) return;
      ready_.push_back({ParsedInput::Kind::PASTE, {}, std::move(pasted->text), pasted->refused});
      continue;
    }
    // Asked before decode, so the start of a paste is not taken for a key sequence.
    if (paste_.begin(buffer_)) continue;
    Decoded d = decode(buffer_, final);
    if (d.step == Step::MORE) {
      // buffer_ stays whole, and the next drain decodes it again from its first byte; no
      // half-decoded state is kept.
      if (!final) return;
      d = Decoded{Step::NOTHING, 1, {}, {}};  // cannot happen; never loop on it
    }
    // A length of 0 would erase nothing and repeat this pass forever.
    if (d.length == 0) d.length = 1;
    if (d.step == Step::KEY) ready_.push_back({ParsedInput::Kind::KEY, d.key, {}, false});
    if (d.step == Step::REFUSED) ready_.push_back({ParsedInput::Kind::REFUSED, {}, {}, true});
    // A stand-in of several characters goes in as if they were typed.
    for (char c : d.text)
      ready_.push_back({ParsedInput::Kind::KEY, Key::character(static_cast<std::uint8_t>(c)), {}, false});
    buffer_.erase(0, d.length);
  }
}

// The longest complete match wins, but while the input is also the start of a longer sequence it
// waits. With "ab" and "abc" added, "ab" gives MORE, or its key once final is set; "abd" gives the
// key of "ab" at once.
std::optional<KeyParser::Decoded> KeyParser::matchSequence(std::string_view bytes, bool final) const {
  const Sequence* best = nullptr;
  bool longer = false;
  for (const auto& s : sequences_) {
    if (bytes.substr(0, s.bytes.size()) == s.bytes) {
      if (!best || s.bytes.size() > best->bytes.size()) best = &s;
    } else if (s.bytes.size() > bytes.size() && std::string_view(s.bytes).substr(0, bytes.size()) == bytes) {
      longer = true;
    }
  }
  if (longer && !final) return Decoded{Step::MORE, 0, {}, {}};
  if (best) return Decoded{Step::KEY, best->bytes.size(), best->key, {}};
  return std::nullopt;
}

// bytes must not be empty; drain's loop sees to that.
KeyParser::Decoded KeyParser::decode(std::string_view bytes, bool final) const {
  const auto b = static_cast<unsigned char>(bytes[0]);
  if (sequenceStarts_[b]) {
    if (auto m = matchSequence(bytes, final)) return *m;
  }
  if (b == ESC) return decodeEscape(bytes, final);
  if (b == 0x7F) return {Step::KEY, 1, Key::character(keys::BACKSPACE), {}};
  if (b == 0) return {Step::NOTHING, 1, {}, {}};  // Ctrl+Space: no DOS character
  if (b < 0x80) return {Step::KEY, 1, Key::character(b), {}};
  return decodeHigh(bytes, final);
}

KeyParser::Decoded KeyParser::decodeEscape(std::string_view bytes, bool final) const {
  if (bytes.size() == 1) {
    if (final) return {Step::KEY, 1, Key::character(keys::ESC), {}};
    return {Step::MORE, 0, {}, {}};
  }
  // A second ESC may open an Alt sequence, so a third byte is awaited.
  if (bytes[1] == ESC && bytes.size() == 2 && !final) return {Step::MORE, 0, {}, {}};
  std::size_t start = 1;
  int extraMods = 0;
  // ESC ESC [ ...: Alt with a key sequence (rxvt and some others).
  if (bytes[1] == ESC && bytes.size() >= 3 && (bytes[2] == '[' || bytes[2] == 'O')) {
    start = 2;
    extraMods = ALT;
  }
  const char introducer = bytes[start];
  if (introducer == '[' || (introducer == 'O' && bytes.size() > start + 1)) {
    std::size_t body = start + 1;
    // Has to come before sequenceEnd, which would take the second '[' for a final byte and leave
    // the letter behind as typed text.
    if (introducer == '[' && bytes.size() > body && bytes[body] == '[') {
      // The Linux console: ESC [ [ A .. E are F1..F5.
      if (bytes.size() == body + 1)
        return final ? Decoded{Step::NOTHING, bytes.size(), {}, {}} : Decoded{Step::MORE, 0, {}, {}};
      const char f = bytes[body + 1];
      if (f >= 'A' && f <= 'E') return {Step::KEY, body + 2, functionKey(f - 'A' + 1, extraMods), {}};
      return {Step::NOTHING, body + 2, {}, {}};
    }
    const std::size_t end = sequenceEnd(bytes, body);
    if (end == std::string_view::npos) {
      // Not a sequence after all: drop the introducer, keep what follows.
      std::size_t stop = body;
      // Stops at the byte that broke the sequence: after ESC [ 1 2 ESC O P, four bytes are dropped
      // and ESC O P is decoded next as F1.
      while (stop < bytes.size() && static_cast<unsigned char>(bytes[stop]) >= 0x20 &&
             static_cast<unsigned char>(bytes[stop]) <= 0x3F)
        ++stop;
      return {Step::NOTHING, stop, {}, {}};
    }
    if (end == 0) {
      // With end 0 everything from body on is parameter or intermediate bytes, so dropping the
      // whole buffer loses no other sequence.
      if (final || bytes.size() - start > LONGEST_SEQUENCE) return {Step::NOTHING, bytes.size(), {}, {}};
      return {Step::MORE, 0, {}, {}};
    }
    // For ESC [ 1 ; 5 C, body is 2 and end is 6, so params is "1;5" and last is 'C'.
    const std::string_view params = bytes.substr(body, end - 1 - body);
    const char last = bytes[end - 1];
    const auto key = introducer == '[' ? csiKey(params, last, extraMods) : ss3Key(params, last, extraMods);
    if (key) return {Step::KEY, end, *key, {}};
    // A complete but unknown sequence is dropped whole, so its bytes do not turn up as typed
    // characters.
    return {Step::NOTHING, end, {}, {}};
  }
  if (introducer == 'O') {  // ESC O and nothing yet: SS3, or Alt+O when nothing follows
    if (!final) return {Step::MORE, 0, {}, {}};
    // Dereferenced without a test: this relies on altKey having a scan code for 'O'.
    return {Step::KEY, 2, *altKey('O'), {}};
  }
  // Esc and a letter typed as two keys also read as Alt+letter if both bytes are in buffer_ before
  // a timeout.
  if (auto k = altKey(static_cast<unsigned char>(introducer))) return {Step::KEY, 2, *k, {}};
  // Esc followed by something that is no Alt key: the Esc key, then the rest.
  return {Step::KEY, 1, Key::character(keys::ESC), {}};
}

// length is the number of bytes c took up; they are used up whatever becomes of c.
KeyParser::Decoded KeyParser::decodeCharacter(char32_t c, std::size_t length) const {
  if (const auto byte = unicodeToCp437(c); byte && *byte != 0)
    return {Step::KEY, length, Key::character(*byte), {}};
  if (isCombiningMark(c)) return {Step::NOTHING, length, {}, {}};  // a mark on its own says nothing
  const auto text = standIn(c);
  if (!text) return {Step::REFUSED, length, {}, {}};  // a character the program cannot hold
  return {Step::TEXT, length, {}, *text};
}

KeyParser::Decoded KeyParser::decodeHigh(std::string_view bytes, bool final) const {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (charset_ == Charset::LATIN1 || charset_ == Charset::LATIN9) {
    // Every byte is a character here: the eighth bit cannot be Meta as well.
    if (const char32_t cp = decodeByte(charset_, lead)) return decodeCharacter(cp, 1);
    return {Step::NOTHING, 1, {}, {}};
  }
  std::size_t length = 0;
  // Bytes that cannot lead a UTF-8 character (0x80 to 0xC1, 0xF5 and up) leave length at 0 and
  // count as invalid.
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  bool valid = length > 0;
  // Checks the bytes that are there even if the character is incomplete, so a wrong one is noticed
  // without waiting: 0xE1 followed by 'b' is invalid at once and, with metaBit_ set, becomes Alt+a
  // (0xE1 & 0x7F is 0x61).
  for (std::size_t i = 1; valid && i < length && i < bytes.size(); ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) valid = false;
  }
  if (valid && bytes.size() < length) {
    if (!final) return {Step::MORE, 0, {}, {}};
    // No more bytes are coming, so the lone lead byte may still be a Meta key.
    valid = false;
  }
  if (valid) {
    std::size_t position = 0;
    char32_t cp = 0;
    // If decodeUtf8 refuses the bytes, the lead byte is tried as a Meta key below.
    if (decodeUtf8(bytes.substr(0, length), position, cp)) return decodeCharacter(cp, length);
  }
  // Not UTF-8: a Meta key that sets the eighth bit, as Alt.
  if (metaBit_) {
    if (auto k = altKey(lead & 0x7F)) return {Step::KEY, 1, *k, {}};
  }
  // Only the lead byte is dropped; the byte after it is decoded afresh.
  return {Step::NOTHING, 1, {}, {}};
}

}  // namespace zpa::terminal
