/*
 * Checks the conversions between code page 437 bytes, Unicode code points and UTF-8 text, from
 * single bytes up to whole strings made printable. The shown() helper turns the appending
 * interface into a returned string, so an expectation can compare one byte with its UTF-8 form.
 */
#include <gtest/gtest.h>

#include <string>

#include "Cp437.h"

namespace zpa::velutil {
namespace {

std::string shown(std::uint8_t byte) {
  std::string text;
  appendCp437AsUtf8(text, byte);
  return text;
}

TEST(Cp437, ShowsBytesAsTheScreenDoes) {
  EXPECT_EQ(shown(0x00), " ");
  EXPECT_EQ(shown(0x01), "☺");
  EXPECT_EQ(shown(0x0A), "◙");
  EXPECT_EQ(shown(0x41), "A");
  EXPECT_EQ(shown(0x7F), "⌂");
  EXPECT_EQ(shown(0x81), "ü");
  EXPECT_EQ(shown(0x8E), "Ä");
  EXPECT_EQ(shown(0x99), "Ö");
  EXPECT_EQ(shown(0xB3), "│");
  EXPECT_EQ(shown(0xC9), "╔");
  EXPECT_EQ(shown(0xE1), "ß");
  EXPECT_EQ(shown(0xFE), "■");
  EXPECT_EQ(shown(0xFF), "\u00A0");
}

TEST(Cp437, EveryByteHasItsOwnCharacterAndMapsBack) {
  // Byte 0 is left out because it shows as a space, as 0x20 does, and a space can map back to just
  // one of them.
  for (unsigned byte = 1; byte < 256; ++byte) {
    const char32_t codePoint = cp437CodePoint(static_cast<std::uint8_t>(byte));
    const auto back = cp437Byte(codePoint);
    ASSERT_TRUE(back.has_value()) << byte;
    EXPECT_EQ(*back, byte);
  }
  EXPECT_EQ(cp437Byte(U'\t'), 9);
  EXPECT_FALSE(cp437Byte(U'€').has_value());
}

TEST(Cp437, DecodesUtf8AndRefusesBrokenSequences) {
  EXPECT_EQ(decodeUtf8("ü!").codePoint, U'ü');
  EXPECT_EQ(decodeUtf8("ü!").length, 2u);
  EXPECT_EQ(decodeUtf8("€").codePoint, U'€');
  EXPECT_EQ(decodeUtf8("\xF0\x9F\x98\x80").codePoint, U'\U0001F600');
  // In turn: a lead byte without its continuation, a lone continuation byte, an overlong slash, a
  // surrogate and a cut three-byte sequence. Length 1 lets a caller step over the bad byte and go
  // on with the next.
  for (std::string_view broken : {"\xC3", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82"}) {
    const Utf8Char c = decodeUtf8(broken);
    EXPECT_FALSE(c.codePoint.has_value()) << broken;
    EXPECT_EQ(c.length, 1u);
  }
}

TEST(Printable, ControlBytesAndBrokenTextBecomeHexAndLongTextIsCut) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"Grüße § ok", "Grüße § ok"},
      {"a\x1b[31mb", "a\\x1B[31mb"},
      {"\r\n\t\x7f", "\\x0D\\x0A\\x09\\x7F"},
      {"\xC2\x9B"
       "2J",
       "\\xC2\\x9B2J"},  // C1 CSI, a control sequence for some terminals
      {"\xFF\xC3", "\\xFF\\xC3"},
      {std::string(70, 'x'), std::string(60, 'x') + "…"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.text;
}

}  // namespace
}  // namespace zpa::velutil
