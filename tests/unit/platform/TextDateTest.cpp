/*
 * Checks the conversion between code page 437 and Unicode, and the DOS date. fromUtf8 is strict
 * and returns no value for text it cannot encode, while cp437 keeps control bytes and puts a
 * question mark for the rest. DosDate accepts the years 1980 to 2099 and passes a change on to the
 * host once it has been found valid.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestHost.h"
#include "platform/Cp437.h"
#include "platform/DosDate.h"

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
    // Byte 0 shows as a blank, but the blank's own code is 0x20, so the way back cannot give 0.
    if (c.byte != 0) {
      EXPECT_EQ(unicodeToCp437(c.glyph), c.byte) << int(c.byte);
    }
  }
}

TEST(Cp437, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  // Starts at 1 because byte 0 would come back as 0x20.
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
  // The literal is split after \xE1 because the e that follows is a hex digit and would be read as
  // part of the escape.
  EXPECT_EQ(fromUtf8("Grüße § 5"), std::string("Gr\x81\xE1"
                                               "e \x15 5"));
  EXPECT_FALSE(fromUtf8("tab\there"));     // a plain control character is not a glyph
  EXPECT_FALSE(fromUtf8("€"));             // no code in CP437
  EXPECT_FALSE(fromUtf8("\xC3"));          // cut-off sequence
  EXPECT_FALSE(fromUtf8("\xC0\xA0"));      // overlong form
  EXPECT_FALSE(fromUtf8("\xED\xA0\x80"));  // surrogate
  EXPECT_EQ(fromUtf8(""), std::string());
}

TEST(Cp437, LiteralsKeepControlBytesAndMarkTheRest) {
  // CR, LF and 0x1A stay as they are here, although 0x1A also has a glyph, the right arrow.
  EXPECT_EQ(cp437("Zeile\r\n\x1A"), std::string("Zeile\r\n\x1A"));
  EXPECT_EQ(cp437("für 5 €"), std::string("f\x81r 5 ?"));
  EXPECT_EQ(cp437("a\xFF"
                  "b"),
            "a?b");
}

// 2000 is a leap year because 400 divides it; both ends of the year range are tried from inside
// and outside.
TEST(DosDate, ValidDays) {
  struct Case {
    int y, m, d;
    bool ok;
  } cases[] = {{1980, 1, 1, true},   {2099, 12, 31, true}, {1979, 12, 31, false}, {2100, 1, 1, false},
               {1992, 2, 29, true},  {1993, 2, 29, false}, {2000, 2, 29, true},   {1990, 4, 31, false},
               {1990, 13, 1, false}, {1990, 0, 1, false},  {1990, 1, 0, false},   {1990, 12, 31, true}};
  for (const auto& c : cases)
    EXPECT_EQ(DosDate::valid(c.y, c.m, c.d), c.ok) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DosDate, SetTellsTheHostAndRefusesBadDates) {
  test::TestHost host;
  DosDate date(host, 1991, 3, 7);
  EXPECT_EQ(date.text(), "03-07-1991");
  EXPECT_FALSE(date.set(1991, 2, 30));
  // Neither building the date nor the refused change has told the host anything.
  EXPECT_TRUE(host.events.empty());
  EXPECT_EQ(date.text(), "03-07-1991");
  EXPECT_TRUE(date.set(2004, 12, 24));
  EXPECT_EQ(date.text(), "12-24-2004");
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0], "date 2004-12-24");

  // The constructor has no result to refuse with, so it falls back to the first valid day.
  DosDate refused(host, 1970, 1, 1);  // out of DOS's range: the clock starts in 1980
  EXPECT_EQ(refused.text(), "01-01-1980");
}

}  // namespace
}  // namespace zpa
