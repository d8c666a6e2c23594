// The tools read designs by the one code page table and accept a few look-alikes.

#include <gtest/gtest.h>

#include "GlyphInput.h"

namespace zpa::tools {
namespace {

TEST(GlyphInput, GlyphsAndLookAlikesBecomeTheirBytesAndControlCharactersNothing) {
  EXPECT_EQ(utf8ToCp437("Grüße §5 ☺ ╔═╗"), std::string("Gr\x81\xE1"
                                                       "e \x15"
                                                       "5 \x01 \xC9\xCD\xBB"));
  EXPECT_EQ(utf8ToCp437("β μ Ω"), std::string("\xE1 \xE6 \xEA"));
  EXPECT_EQ(cp437OfGlyph(U' '), 32);  // byte 0 shows a blank too, but a blank is 32
  EXPECT_EQ(cp437OfGlyph(U'⌂'), 0x7F);
  EXPECT_FALSE(cp437OfGlyph(U'\t'));
  EXPECT_FALSE(cp437OfGlyph(U'\x7F'));
  EXPECT_FALSE(utf8ToCp437("€"));
  EXPECT_FALSE(utf8ToCp437("\xC3"));
}

}  // namespace
}  // namespace zpa::tools
