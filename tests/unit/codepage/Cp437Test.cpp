/*
 * Checks the conversion between CP437 bytes, Unicode code points and UTF-8 text in both
 * directions. Single bytes are compared with a table of glyphs, while whole strings go to UTF-8
 * and back and must return unchanged. The decoder underneath is tested by itself for how it moves
 * its position, which advances over a good character and stays put on a broken one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "codepage/Cp437.h"
#include "codepage/Utf8.h"

namespace zpa {
namespace {

TEST(Cp437, GlyphsOfKnownBytes) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  } cases[] = {{0x00, U' '}, {0x01, U'☺'}, {0x14, U'¶'},     {0x15, U'§'}, {0x1A, U'→'}, {0x1F, U'▼'},
               {'A', U'A'},  {0x7F, U'⌂'}, {0x81, U'ü'},     {0x84, U'ä'}, {0x8E, U'Ä'}, {0x94, U'ö'},
               {0x99, U'Ö'}, {0x9A, U'Ü'}, {0xB3, U'│'},     {0xC9, U'╔'}, {0xDB, U'█'}, {0xE1, U'ß'},
               {0xE6, U'µ'}, {0xFE, U'■'}, {0xFF, U'\u00A0'}};
  for (const auto& c : cases) {
    EXPECT_EQ(cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
    // Byte 0 shows as a blank just like 0x20, so its glyph cannot lead back to it. The round trip
    // below starts at 1 for the same reason.
    if (c.byte != 0) {
      EXPECT_EQ(unicodeToCp437(c.glyph), c.byte) << int(c.byte);
    }
  }
}

TEST(Cp437, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const auto back = fromUtf8(toUtf8(all));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, all);
  // 255 distinct glyphs: no two bytes share one.
  std::set<char32_t> glyphs;
  for (int b = 1; b < 256; ++b) glyphs.insert(cp437ToUnicode(static_cast<std::uint8_t>(b)));
  EXPECT_EQ(glyphs.size(), 255u);
}

TEST(Cp437, FromUtf8RefusesWhatHasNoCode) {
  // The literal is split after \xE1 because the following e would be read as a further hex digit.
  EXPECT_EQ(fromUtf8("Grüße § 5"), std::string("Gr\x81\xE1"
                                               "e \x15 5"));
  EXPECT_FALSE(fromUtf8("tab\there"));     // a plain control character is not a glyph
  EXPECT_FALSE(fromUtf8("€"));             // no code in CP437
  EXPECT_FALSE(fromUtf8("\xC3"));          // cut-off sequence
  // The two bytes carry the value 0x20, a blank, which has to be written as one byte.
  EXPECT_FALSE(fromUtf8("\xC0\xA0"));      // overlong form
  EXPECT_FALSE(fromUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_EQ(fromUtf8(""), std::string());
}

TEST(Cp437, LiteralsKeepControlBytesAndMarkTheRest) {
  EXPECT_EQ(cp437("Zeile\r\n\x1A"), std::string("Zeile\r\n\x1A"));
  EXPECT_EQ(cp437("für 5 €"), std::string("f\x81r 5 ?"));
  EXPECT_EQ(cp437("a\xFF"
                  "b"),
            "a?b");
}

TEST(Utf8, DecodesOneCharacterAndLeavesThePositionOnAFault) {
  const std::string text = "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80";
  std::size_t position = 0;
  std::u32string got;
  char32_t codePoint = 0;
  while (decodeUtf8(text, position, codePoint)) got.push_back(codePoint);
  // The four characters take 1, 2, 3 and 4 bytes, so the position ends at 10.
  EXPECT_EQ(got, U"aü€\U0001F600");
  EXPECT_EQ(position, text.size());
  // The last sequence would be U+110000, one past the highest code point.
  for (std::string_view broken :
       {"\xC3", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "\xF4\x90\x80\x80"}) {
    std::size_t at = 0;
    EXPECT_FALSE(decodeUtf8(broken, at, codePoint)) << broken;
    EXPECT_EQ(at, 0u);
  }
}

TEST(Utf8, EncodesEveryLengthAndDecodesItBack) {
  for (const char32_t codePoint : {U'A', U'ü', U'€', U'\U0001F600', U'\U0010FFFF'}) {
    std::string text;
    appendUtf8(text, codePoint);
    std::size_t position = 0;
    char32_t back = 0;
    ASSERT_TRUE(decodeUtf8(text, position, back));
    EXPECT_EQ(back, codePoint);
    EXPECT_EQ(position, text.size());
  }
}

}  // namespace
}  // namespace zpa
