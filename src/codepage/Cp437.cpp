/*
 * Converts text between code page 437 bytes and UTF-8, going through Unicode code points. LOW and
 * HIGH hold the glyphs outside printable ASCII and serve both directions: a byte indexes them, a
 * code point is searched for in them. fromUtf8 gives up at the first character it cannot convert,
 * while cp437 puts "?" in its place and goes on. Both step through their input with decodeUtf8,
 * which moves the position itself when it succeeds.
 */
#include "codepage/Cp437.h"

#include <array>

namespace zpa {

namespace {

// Glyphs of the bytes 0x00-0x1F (0 is shown as a blank) and 0x7F-0xFF.
constexpr std::array<char32_t, 32> LOW = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                          0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                          0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                          0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by byte - 0x7F, so the order of the entries is the mapping: byte 0x81 reads HIGH[2],
// which is U+00FC. An entry added or dropped would shift all those after it.
constexpr std::array<char32_t, 129> HIGH = {
    0x2302,  // 0x7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Converts, calling onChar(codePoint) for each character; false on malformed UTF-8
// or when onChar refuses.
template <typename OnChar>
bool eachCodePoint(std::string_view utf8, OnChar onChar) {
  std::size_t i = 0;
  // Ends because each successful decode moves i on by at least one byte; an empty text succeeds
  // without a call to onChar.
  while (i < utf8.size()) {
    char32_t cp = 0;
    if (!decodeUtf8(utf8, i, cp)) return false;
    if (!onChar(cp)) return false;
  }
  return true;
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t byte) {
  if (byte < 0x20) return LOW[byte];
  if (byte < 0x7F) return byte;
  return HIGH[byte - 0x7F];
}

std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  // Byte 0 shares its glyph with the blank and is never the answer.
  for (std::size_t i = 1; i < LOW.size(); ++i) {
    if (LOW[i] == codePoint) return static_cast<std::uint8_t>(i);
  }
  // The inverse of the lookup in cp437ToUnicode: U+00FC is found at i = 2 and gives 0x7F + 2 =
  // 0x81.
  for (std::size_t i = 0; i < HIGH.size(); ++i) {
    if (HIGH[i] == codePoint) return static_cast<std::uint8_t>(0x7F + i);
  }
  return std::nullopt;
}

std::string toUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (char c : cp437) appendUtf8(out, cp437ToUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

std::optional<std::string> fromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // Whatever was collected before a refusal is dropped with out, so the caller never sees half a
  // text.
  const bool ok = eachCodePoint(utf8, [&out](char32_t cp) {
    const auto byte = unicodeToCp437(cp);
    if (!byte) return false;
    out.push_back(static_cast<char>(*byte));
    return true;
  });
  if (!ok) return std::nullopt;
  return out;
}

std::string cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    if (!decodeUtf8(utf8, i, cp)) {
      out.push_back('?');
      ++i;
      continue;
    }
    // Control characters in a literal ("\r\n", "\x1A") mean those very bytes.
    if (cp < 0x20 || cp == 0x7F) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    // Byte 21 can be reached in two ways: U+0015 was taken as a control character above, U+00A7 is
    // found here by its glyph.
    const auto byte = unicodeToCp437(cp);
    out.push_back(byte ? static_cast<char>(*byte) : '?');
  }
  return out;
}

}  // namespace zpa
