/*
 * Reads a vCard file property by property. VcardLines::next puts one logical line together from
 * the physical lines, splits it into name, parameters and value, and undoes quoted-printable. The
 * value is still bytes then: vcardCharacters turns it into characters by its CHARSET, and only
 * after that do vcardComponents or vcardUnescaped undo the escapes. Lines are kept up to
 * MAX_LINE_BYTES, and what goes beyond is counted, not stored. The first failure stays in error_
 * and ends the reading.
 */
#include "daten/VcardLines.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "codepage/Utf8.h"

namespace zpa::daten {

namespace {

bool sameWord(std::string_view a, std::string_view b) {
  return upperAscii(a) == upperAscii(b);
}

// The value of the digit, or -1 when the character is none.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "=C3=BC" is the bytes C3 BC; an "=" without two hex digits stands for itself.
std::string quotedPrintable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      // For "=C3" the digits 12 and 3 give 12 * 16 + 3 = 0xC3.
      out.push_back(static_cast<char>(hexDigit(text[i + 1]) << 4 | hexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// A 2.1 parameter without a name: an encoding, a character set is never bare.
VcardParameter bareParameter(std::string_view value) {
  // Encodings are matched and returned in capitals; a type keeps its spelling.
  const std::string word = upperAscii(value);
  if (word == "QUOTED-PRINTABLE" || word == "BASE64" || word == "8BIT" || word == "7BIT")
    return {"ENCODING", word};
  return {"TYPE", std::string(value)};
}

// NAME;PARAM=a,b;"…":value split at the first colon outside quotes. False when there is none.
bool splitLine(std::string_view line, VcardProperty& property) {
  std::size_t i = 0;
  while (i < line.size() && line[i] != ';' && line[i] != ':') ++i;
  if (i == line.size()) return false;
  std::string_view name = line.substr(0, i);
  // A group in front of the name is dropped: "item1.TEL" is the property TEL.
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(dot + 1);
  property.name = upperAscii(name);
  while (i < line.size() && line[i] == ';') {
    ++i;
    std::string text;
    bool quoted = false;
    // Within quotes ";" and ":" belong to the value. The quotes themselves are not kept.
    while (i < line.size() && (quoted || (line[i] != ';' && line[i] != ':'))) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else {
        text.push_back(line[i]);
      }
      ++i;
    }
    if (const auto equals = text.find('='); equals != std::string::npos) {
      property.parameters.push_back({upperAscii(text.substr(0, equals)), text.substr(equals + 1)});
    } else if (!text.empty()) {
      property.parameters.push_back(bareParameter(text));
    }
  }
  // The parameters ran to the end of the line, so there is no value. The property is partly filled
  // by now, and the caller has to clear it.
  if (i == line.size()) return false;
  property.value = std::string(line.substr(i + 1));
  return true;
}

// Windows-1252's letters and signs in 0x80-0x9F (0: none there).
constexpr std::array<char32_t, 32> WINDOWS_1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// ISO-8859-15 differs from Latin-1 in these eight places; elsewhere the byte is the character's
// number.
char32_t latin9(std::uint8_t b) {
  switch (b) {
    case 0xA4:
      return 0x20AC;
    case 0xA6:
      return 0x0160;
    case 0xA8:
      return 0x0161;
    case 0xB4:
      return 0x017D;
    case 0xB8:
      return 0x017E;
    case 0xBC:
      return 0x0152;
    case 0xBD:
      return 0x0153;
    case 0xBE:
      return 0x0178;
    default:
      return b;
  }
}

std::string hexByte(std::uint8_t byte) {
  constexpr std::string_view DIGITS = "0123456789ABCDEF";
  return std::string("0x") + DIGITS[byte >> 4] + DIGITS[byte & 15];
}

}  // namespace

// Changes a to z only. Bytes of UTF-8 characters pass unchanged, so "ü" stays "ü".
std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Gives the first parameter of that name. The names are stored in capitals, so wanted has to be in
// capitals, too.
std::optional<std::string> VcardProperty::parameter(std::string_view wanted) const {
  for (const VcardParameter& p : parameters) {
    if (p.name == wanted) return p.value;
  }
  return std::nullopt;
}

// Looks through every parameter of that name and through each comma-separated value: both
// "TYPE=home,cell" and "TYPE=home;TYPE=cell" have CELL.
bool VcardProperty::has(std::string_view wanted, std::string_view one) const {
  for (const VcardParameter& p : parameters) {
    if (p.name != wanted) continue;
    std::string_view rest = p.value;
    for (;;) {
      const auto comma = rest.find(',');
      if (sameWord(rest.substr(0, comma), one)) return true;
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  return false;
}

// Returns false so that a reader can set the error and give up in one statement.
bool VcardLines::fail(long line, const std::string& message) {
  error_ = "Zeile " + std::to_string(line) + ": " + message;
  return false;
}

// Reads up to LF, CR or CR LF, without the line break. False means the end of the input or an
// error, and only error_ tells which. lost is added to, not reset, because a logical line sums it
// over its physical lines.
bool VcardLines::physicalLine(std::string& line, std::size_t& lost) {
  line.clear();
  if (!started_) {
    started_ = true;
    const std::string_view start = bytes_.ahead();
    if (start.starts_with("\xEF\xBB\xBF")) {
      // ahead() only looks, so the three bytes of the mark have to be taken here; otherwise they
      // would become part of the first property's name.
      for (int k = 0; k < 3; ++k) bytes_.get();
    } else if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
      return fail(1, "die Datei ist in UTF-16 gespeichert; bitte als UTF-8 speichern");
    }
  }
  auto b = bytes_.get();
  if (!b) {
    if (bytes_.failed()) return fail(nextLine_, std::string("Lesefehler: ") + std::strerror(errno));
    return false;
  }
  for (; b; b = bytes_.get()) {
    if (*b == '\n') break;
    if (*b == '\r') {
      if (bytes_.peek() == std::uint8_t{'\n'}) bytes_.get();
      break;
    }
    if (*b == 0) return fail(nextLine_, "ein Nullbyte; das ist keine vCard-Datei (oder sie ist in UTF-16)");
    // An overlong line is still read to its end, so the next one starts in the right place and the
    // line numbers stay right.
    if (line.size() < MAX_LINE_BYTES) {
      line.push_back(static_cast<char>(*b));
    } else {
      ++lost;
    }
  }
  // The loop also ends without a line break at the end of the input. That is a valid last line
  // unless reading failed.
  if (!b && bytes_.failed()) return fail(nextLine_, std::string("Lesefehler: ") + std::strerror(errno));
  ++nextLine_;
  return true;
}

// True means that a line was read, even when it holds no property: a blank line comes back without
// a name, a line without a colon with noColon and its text as the value.
bool VcardLines::next(VcardProperty& property, bool version21) {
  property = VcardProperty{};
  if (error_) return false;
  // Taken before reading, so a folded property is reported at its first line.
  property.line = nextLine_;
  std::string line;
  std::size_t lost = 0;
  if (!physicalLine(line, lost)) return false;
  std::string more;
  for (auto c = bytes_.peek(); c == std::uint8_t{' '} || c == std::uint8_t{'\t'}; c = bytes_.peek()) {
    // The end of the input still leaves a usable property, an error does not.
    if (!physicalLine(more, lost)) return !error_;
    // From vCard 3.0 on the blank only marks the fold and is dropped. In 2.1 it belongs to the
    // text and stays.
    const std::string_view kept = version21 ? std::string_view(more) : std::string_view(more).substr(1);
    // The room left under the limit; what of the continuation does not fit is added to lost. With
    // 10 bytes of room, a piece of 25 is kept to 10 and 15 are lost.
    const std::size_t room = MAX_LINE_BYTES - std::min(MAX_LINE_BYTES, line.size());
    line += kept.substr(0, room);
    lost += kept.size() - std::min(room, kept.size());
  }
  if (line.find_first_not_of(" \t") == std::string::npos) return true;
  if (!splitLine(line, property)) {
    // splitLine may have set the name before it found no colon.
    property.name.clear();
    property.value = line;
    property.lostBytes = lost;
    property.noColon = true;
    return true;
  }
  if (property.has("ENCODING", "QUOTED-PRINTABLE")) {
    // A soft line break: "=" at the end joins the next line as it stands.
    while (!property.value.empty() && property.value.back() == '=' && bytes_.peek()) {
      // Takes the "=" away before the next line is added; left in, it could be read as an escape
      // together with that line's first two characters.
      property.value.pop_back();
      if (!physicalLine(more, lost)) return !error_;
      const std::size_t room = MAX_LINE_BYTES - std::min(MAX_LINE_BYTES, property.value.size());
      property.value += more.substr(0, room);
      lost += more.size() - std::min(room, more.size());
    }
    // Decoded only when all lines are joined, because a decoded "=3D" at the end of a line would
    // look like a soft line break.
    property.value = quotedPrintable(property.value);
  }
  property.lostBytes = lost;
  return true;
}

// Without CHARSET the value is UTF-8. On failure the result is empty and problem says why, without
// the place, which is left to the caller.
std::optional<std::u32string> vcardCharacters(const VcardProperty& property, std::string& problem) {
  const std::string charset = upperAscii(property.parameter("CHARSET").value_or("UTF-8"));
  const std::string_view bytes = property.value;
  std::u32string out;
  if (charset == "UTF-8" || charset == "UTF8") {
    for (std::size_t i = 0; i < bytes.size();) {
      char32_t c = 0;
      if (!decodeUtf8(bytes, i, c)) {
        // A character cut where the line stopped being kept is lost with the rest.
        if (property.lostBytes > 0 && bytes.size() - i < 4) break;
        problem = "das Byte " + hexByte(static_cast<std::uint8_t>(bytes[i])) +
                  " ist kein UTF-8 (eine vCard 2.1 in Latin-1 oder Windows-1252 nennt das mit CHARSET; "
                  "bitte als UTF-8 speichern)";
        return std::nullopt;
      }
      out.push_back(c);
    }
    return out;
  }
  const bool latin1 = charset == "ISO-8859-1" || charset == "LATIN1" || charset == "ISO_8859-1";
  const bool windows = charset == "WINDOWS-1252" || charset == "CP1252";
  const bool latin9Set = charset == "ISO-8859-15" || charset == "LATIN-9" || charset == "LATIN9";
  const bool ascii = charset == "US-ASCII" || charset == "ASCII";
  if (!latin1 && !windows && !latin9Set && !ascii) {
    problem = "den Zeichensatz „" + charset +
              "“ kennt zpa-daten nicht (UTF-8, ISO-8859-1, ISO-8859-15, "
              "Windows-1252, US-ASCII)";
    return std::nullopt;
  }
  for (const char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    char32_t c = b;
    if (b >= 0x80 && ascii) {
      problem = "das Byte " + hexByte(b) + " gibt es in US-ASCII nicht";
      return std::nullopt;
    }
    // The other bytes of Windows-1252 are the same as in Latin-1, so c keeps the byte's value.
    if (windows && b >= 0x80 && b < 0xA0) c = WINDOWS_1252[b - 0x80];
    if (latin9Set) c = latin9(b);
    // Zero marks a byte that Windows-1252 leaves unassigned. A zero byte written as "=00" ends up
    // here as well.
    if (c == 0) {
      problem = "das Byte " + hexByte(b) + " gibt es in " + charset + " nicht";
      return std::nullopt;
    }
    out.push_back(c);
  }
  return out;
}

// Splits and unescapes in one pass, so that an escaped ";" or "," stays text. With lists,
// "Muster;Anna,Maria" gives Muster in the first component, Anna and Maria in the second; without,
// the comma is part of the value. Even an empty text gives one component with one empty value.
VcardComponents vcardComponents(std::u32string_view text, bool lists) {
  VcardComponents out(1, std::vector<std::u32string>(1));
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // The character after a backslash is taken as it is, apart from n and N, which mean a line
    // break. A backslash at the very end stands for itself.
    if (c == '\\' && i + 1 < text.size()) {
      c = text[++i];
      if (c == 'n' || c == 'N') c = '\n';
    } else if (c == ';') {
      out.emplace_back(1);
      continue;
    } else if (c == ',' && lists) {
      out.back().emplace_back();
      continue;
    }
    out.back().back().push_back(c);
  }
  return out;
}

// For values that are one text: the same escapes as in vcardComponents, but ";" and "," do not
// separate anything.
std::u32string vcardUnescaped(std::u32string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c == '\\' && i + 1 < text.size()) {
      c = text[++i];
      if (c == 'n' || c == 'N') c = '\n';
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace zpa::daten
