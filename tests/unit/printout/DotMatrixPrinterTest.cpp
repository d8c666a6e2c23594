/*
 * Feeds byte streams to the dot matrix printer model and checks the sheets it produces as lists of
 * glyphs, each with position, character, width and style flags. Ejected sheets go to a PageSink,
 * while the sheet still being printed is read with currentPage. A table covers the commands one by
 * one through layOut; the later tests cover where sheets end, what the printer remembers between
 * calls of feed, and the limits that keep odd or random input bounded. Positions are in 1/360
 * inch, so a character at 10 cpi is 36 wide and a line at 6 per inch is 60 high.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host/printout/DotMatrixPrinter.h"

namespace zpa {
namespace {

namespace gs = glyph_style;

constexpr int L = DotMatrixPrinter::LEFT_EDGE;  // column 1
constexpr int T = DotMatrixPrinter::TOP_EDGE;   // line 1

// The span points into the text without copying it, so the text must outlive the call that reads
// the span.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Stores a copy of each page handed over, so that the tests can look at it after feed has
// returned.
struct Collector : PageSink {
  void takePage(const PrintedPage& page) override { pages.push_back(page); }
  std::vector<PrintedPage> pages;
};

// The sheets ejected by the bytes, then the sheet still in the printer.
std::vector<PrintedPage> layOut(std::string_view bytes, Paper paper = Paper::A4) {
  DotMatrixPrinter printer(paper);
  Collector sink;
  printer.feed(bytesOf(bytes), sink);
  // The sheet in the printer is added even when it is empty, so the result has one more entry than
  // there were ejects and is never empty itself.
  sink.pages.push_back(printer.currentPage());
  return sink.pages;
}

struct LayoutCase {
  const char* name;  // the test's
  const char* what;  // the command and what it does
  // Streams holding a zero byte need the sv suffix, because the conversion from a plain literal
  // ends at the first zero. Literals are split after a hex escape when the next character is
  // itself a hex digit: "\x1bE" would be read as one escape, not as ESC and E.
  std::string_view bytes;
  std::size_t page;   // 0 = first sheet
  std::size_t index;  // the glyph's number on that sheet
  PrintedGlyph expected;
};

using namespace std::string_view_literals;

// x: column 1 is L, a 10-cpi character 36 units wide; y: line 1 is T, 6 lines per inch is 60.
// clang-format off
const LayoutCase LAYOUT_CASES[] = {
    {"PlainText", "plain text at 10 cpi", "AB", 0, 1, {L + 36, T, U'B', 36, 0}},
    {"CarriageReturnLineFeed", "CR LF starts the next line", "A\r\nB", 0, 1, {L, T + 60, U'B', 36, 0}},
    {"LineFeedAlone", "LF alone also returns to the margin", "AB\nC", 0, 2, {L, T + 60, U'C', 36, 0}},
    {"CarriageReturnAlone", "CR alone overprints the line", "AB\rC", 0, 2, {L, T, U'C', 36, 0}},
    {"Backspace", "BS steps back one character", "A\bB", 0, 1, {L, T, U'B', 36, 0}},
    {"BackspaceAtTheMargin", "BS stops at the left margin", "\b\bA", 0, 0, {L, T, U'A', 36, 0}},
    {"DefaultTabStops", "HT: default stops every 8 columns", "\tA", 0, 0, {L + 288, T, U'A', 36, 0}},
    {"TabStopsSet", "ESC D sets the tab stops", "\x1b" "D\x05\x0a\x00\tA\tB"sv, 0, 1, {L + 360, T, U'B', 36, 0}},
    {"TabStopsEndWhenNotAscending", "ESC D ends at a stop not past the one before", "\x1b" "D\x0a\x05\tA", 0, 0, {L + 360, T, U'A', 36, 0}},
    {"TabPastTheLastStop", "HT past the last stop does nothing", "\x1b" "D\x02\x00\t\tA"sv, 0, 0, {L + 72, T, U'A', 36, 0}},
    {"Bold", "ESC E bold", "\x1b" "EA\x1b" "FB", 0, 0, {L, T, U'A', 36, gs::BOLD}},
    {"BoldEnds", "ESC F ends bold", "\x1b" "EA\x1b" "FB", 0, 1, {L + 36, T, U'B', 36, 0}},
    {"DoubleStrike", "ESC G double strike", "\x1b" "GA\x1bH", 0, 0, {L, T, U'A', 36, gs::DOUBLE_STRIKE}},
    {"Italic", "ESC 4 italic", "\x1b" "4A\x1b" "5B", 0, 0, {L, T, U'A', 36, gs::ITALIC}},
    {"Underline", "ESC - 1 underline", "\x1b-\x01" "A", 0, 0, {L, T, U'A', 36, gs::UNDERLINE}},
    {"UnderlineEnds", "ESC - '0' ends underline", "\x1b-1\x1b-0A", 0, 0, {L, T, U'A', 36, 0}},
    {"UnderlineOtherValue", "ESC - with another value changes nothing", "\x1b-1\x1b-\x05" "A", 0, 0, {L, T, U'A', 36, gs::UNDERLINE}},
    {"DoubleWidth", "ESC W 1 double width", "\x1bW\x01" "AB", 0, 1, {L + 72, T, U'B', 72, 0}},
    {"ShiftOutDoubleWidth", "SO double width for the line", "\x0e" "AB", 0, 1, {L + 72, T, U'B', 72, 0}},
    {"ShiftOutEndsWithTheLine", "SO ends with the line", "\x0e" "A\r\nB", 0, 1, {L, T + 60, U'B', 36, 0}},
    {"ShiftOutEndedByDc4", "DC4 ends SO", "\x0e" "A\x14" "B", 0, 1, {L + 72, T, U'B', 36, 0}},
    {"Condensed", "SI condensed (17 cpi)", "\x0f" "AB", 0, 1, {L + 21, T, U'B', 21, 0}},
    {"CondensedEnds", "DC2 ends condensed", "\x0f" "A\x12" "B", 0, 1, {L + 21, T, U'B', 36, 0}},
    {"Elite", "ESC M 12 cpi", "\x1bMAB", 0, 1, {L + 30, T, U'B', 30, 0}},
    {"PicaAgain", "ESC P back to 10 cpi", "\x1bMA\x1bPB", 0, 1, {L + 30, T, U'B', 36, 0}},
    {"FifteenCpi", "ESC g 15 cpi", "\x1bgAB", 0, 1, {L + 24, T, U'B', 24, 0}},
    {"EliteCondensed", "12 cpi condensed is 20 cpi", "\x1bM\x0f" "AB", 0, 1, {L + 18, T, U'B', 18, 0}},
    {"MasterSelectFaces", "ESC ! bold, italic, underline", "\x1b!\xc8" "A", 0, 0, {L, T, U'A', 36, gs::BOLD | gs::ITALIC | gs::UNDERLINE}},
    {"MasterSelectEliteDoubleWidth", "ESC ! elite and double width", "\x1b!\x21" "AB", 0, 1, {L + 60, T, U'B', 60, 0}},
    {"MasterSelectCondensedDoubleStrike", "ESC ! condensed and double strike", "\x1b!\x14" "A", 0, 0, {L, T, U'A', 21, gs::DOUBLE_STRIKE}},
    {"MasterSelectZero", "ESC ! 0 ends all of it", "\x1b!\xff\x1b!\x00" "A"sv, 0, 0, {L, T, U'A', 36, 0}},
    {"LetterQuality", "ESC x NLQ prints the same", "\x1bx\x01" "A", 0, 0, {L, T, U'A', 36, 0}},
    {"Superscript", "ESC S 0 superscript", "\x1bS\x00" "A"sv, 0, 0, {L, T, U'A', 36, gs::SUPERSCRIPT}},
    {"SubscriptEnds", "ESC S 1 subscript, ESC T ends it", "\x1bS\x01" "A\x1bT" "B", 0, 1, {L + 36, T, U'B', 36, 0}},
    {"CharacterSpacing", "ESC SP adds space between characters", "\x1b \x06" "AB", 0, 1, {L + 48, T, U'B', 36, 0}},
    {"EighthInchLines", "ESC 0 eighth-inch lines", "\x1b" "0A\nB", 0, 1, {L, T + 45, U'B', 36, 0}},
    {"SixthInchLinesAgain", "ESC 2 back to sixth-inch lines", "\x1b" "0\x1b" "2A\nB", 0, 1, {L, T + 60, U'B', 36, 0}},
    {"LineSpacingIn180ths", "ESC 3 n: n/180 inch", "\x1b" "3\x14" "A\nB", 0, 1, {L, T + 40, U'B', 36, 0}},
    {"LineSpacingIn60ths", "ESC A n: n/60 inch", "\x1b" "A\x0c" "A\nB", 0, 1, {L, T + 72, U'B', 36, 0}},
    {"FeedWithoutReturn", "ESC J feeds without a carriage return", "A\x1bJ\x5a" "B", 0, 1, {L + 36, T + 180, U'B', 36, 0}},
    {"LeftMargin", "ESC l left margin in columns", "\x1bl\x0a" "A", 0, 0, {L + 360, T, U'A', 36, 0}},
    {"LeftMarginOnNewLines", "ESC l: lines start at the margin", "\x1bl\x0a" "A\r\nB", 0, 1, {L + 360, T + 60, U'B', 36, 0}},
    {"LeftMarginInPitchColumns", "ESC l counts columns of the pitch", "\x1bM\x1bl\x0a" "A", 0, 0, {L + 300, T, U'A', 30, 0}},
    {"LeftMarginPastRightRefused", "ESC l past the right margin is refused", "\x1bQ\x05\x1bl\x06" "A", 0, 0, {L, T, U'A', 36, 0}},
    {"RightMarginWraps", "ESC Q right margin: wraps", "\x1bQ\x05" "ABCDEF", 0, 5, {L, T + 60, U'F', 36, 0}},
    {"WrapAfterColumn80", "text past column 80 wraps", std::string_view("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB"),
     0, 80, {L, T + 60, U'B', 36, 0}},
    {"Column80Fits", "column 80 still fits", std::string_view("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB"),
     0, 79, {L + 79 * 36, T, U'B', 36, 0}},
    {"WrapKeepsLeftMargin", "wrap keeps the left margin", "\x1bl\x02\x1bQ\x04" "ABC", 0, 2, {L + 72, T + 60, U'C', 36, 0}},
    {"AbsolutePosition", "ESC $ absolute position in 1/60 inch", "\x1b$\x0a\x00" "A"sv, 0, 0, {L + 60, T, U'A', 36, 0}},
    {"AbsolutePositionPastMargin", "ESC $ past the right margin is refused", "A\x1b$\xff\x01" "B"sv, 0, 1, {L + 36, T, U'B', 36, 0}},
    {"RelativePositionBack", "ESC \\ moves back in 1/180 inch", "AB\x1b\\\xee\xff" "C", 0, 2, {L + 36, T, U'C', 36, 0}},
    {"GermanSetAt", "ESC R 2: @ is §", "\x1bR\x02@", 0, 0, {L, T, U'§', 36, 0}},
    {"GermanSetBracketLeft", "ESC R 2: [ is Ä", "\x1bR\x02[", 0, 0, {L, T, U'Ä', 36, 0}},
    {"GermanSetBackslash", "ESC R 2: \\ is Ö", "\x1bR\x02\\", 0, 0, {L, T, U'Ö', 36, 0}},
    {"GermanSetBracketRight", "ESC R 2: ] is Ü", "\x1bR\x02]", 0, 0, {L, T, U'Ü', 36, 0}},
    {"GermanSetBraceLeft", "ESC R 2: { is ä", "\x1bR\x02{", 0, 0, {L, T, U'ä', 36, 0}},
    {"GermanSetBar", "ESC R 2: | is ö", "\x1bR\x02|", 0, 0, {L, T, U'ö', 36, 0}},
    {"GermanSetBraceRight", "ESC R 2: } is ü", "\x1bR\x02}", 0, 0, {L, T, U'ü', 36, 0}},
    {"GermanSetTilde", "ESC R 2: ~ is ß", "\x1bR\x02~", 0, 0, {L, T, U'ß', 36, 0}},
    {"UsaSetAgain", "ESC R 0: back to USA", "\x1bR\x02\x1bR\x00@"sv, 0, 0, {L, T, U'@', 36, 0}},
    {"UnknownSetKeepsTheSet", "ESC R with an unknown set keeps the set", "\x1bR\x02\x1bR\x63@", 0, 0, {L, T, U'§', 36, 0}},
    {"BritishSetHash", "ESC R 3: # is £", "\x1bR\x03#", 0, 0, {L, T, U'£', 36, 0}},
    {"Cp437Umlaut", "CP437 umlaut", "\x84", 0, 0, {L, T, U'ä', 36, 0}},
    {"Cp437SharpS", "CP437 sharp s", "\xe1", 0, 0, {L, T, U'ß', 36, 0}},
    {"Cp437BoxCorner", "CP437 box corner", "\xc9", 0, 0, {L, T, U'╔', 36, 0}},
    {"Cp437DoubleLine", "CP437 double line", "\xcd", 0, 0, {L, T, U'═', 36, 0}},
    {"Cp437Shade", "CP437 shade", "\xb1", 0, 0, {L, T, U'▒', 36, 0}},
    {"ItalicUpperHalf", "ESC t 0: upper half is italic", "\x1bt\x00\xc1"sv, 0, 0, {L, T, U'A', 36, gs::ITALIC}},
    {"Cp437UpperHalf", "ESC t 1: upper half is CP437", "\x1bt\x00\x1bt\x01\xc1"sv, 0, 0, {L, T, U'┴', 36, 0}},
    {"EighthBitSet", "ESC > sets the eighth bit", "\x1b>A", 0, 0, {L, T, U'┴', 36, 0}},
    {"EighthBitCleared", "ESC = clears it", "\x1b=\xc1", 0, 0, {L, T, U'A', 36, 0}},
    {"ResetFacesAndMargins", "ESC @ resets faces and margins", "\x1b" "E\x1bl\x05\x0f\x1b@A", 0, 0, {L, T, U'A', 36, 0}},
    {"MeaninglessControlCodes", "control codes without meaning print nothing", "\x00\x07\x11\x13\x7f\x1c" "A"sv, 0, 0, {L, T, U'A', 36, 0}},
    {"CancelLine", "CAN cancels the line", "AB\x18" "C", 0, 0, {L, T, U'C', 36, 0}},
    {"UnknownEscapeLetter", "unknown ESC letter is consumed", "\x1bzA", 0, 0, {L, T, U'A', 36, 0}},
    {"EscapeEscape", "ESC ESC is consumed", "\x1b\x1b" "A", 0, 0, {L, T, U'A', 36, 0}},
    {"OneByteCommands", "ESC k, ESC p, ESC w, ESC q, ESC r consume one byte",
     "\x1bk\x01\x1bp\x01\x1bw\x01\x1bq\x01\x1br\x01" "A", 0, 0, {L, T, U'A', 36, 0}},
    {"BitImageSkipped", "ESC * bit image is skipped", "\x1b*\x27\x03\x00" "123456789A"sv, 0, 0, {L, T, U'A', 36, 0}},
    {"EightDotImage", "ESC * 8-dot image", "\x1b*\x00\x02\x00" "12A"sv, 0, 0, {L, T, U'A', 36, 0}},
    {"KImageSkipped", "ESC K image is skipped", "\x1bK\x03\x00" "123A"sv, 0, 0, {L, T, U'A', 36, 0}},
    {"NinePinImage", "ESC ^ 9-pin image: two bytes a column", "\x1b^\x00\x02\x00" "1234A"sv, 0, 0, {L, T, U'A', 36, 0}},
    {"LengthCommand", "ESC ( with its length", "\x1b(U\x01\x00\x0a" "A"sv, 0, 0, {L, T, U'A', 36, 0}},
    {"ThreeByteCommand", "ESC X takes three bytes", "\x1bX\x00\x00\x00" "A"sv, 0, 0, {L, T, U'A', 36, 0}},
    {"UserCharactersSkipped", "ESC & user characters are skipped", "\x1b&\x00" "AB\x00\x01\x00" "123\x00\x02\x00" "123456C"sv, 0, 0,
     {L, T, U'C', 36, 0}},
    {"UserCharacterEmpty", "ESC & with an empty character", "\x1b&\x00" "AA\x00\x00\x00" "C"sv, 0, 0, {L, T, U'C', 36, 0}},
    {"RasterUncompressed", "ESC . raster, uncompressed", "\x1b.\x00\x0a\x0a\x02\x10\x00" "1234A"sv, 0, 0, {L, T, U'A', 36, 0}},
    {"RasterRunLength", "ESC . raster, run-length coded", "\x1b.\x01\x0a\x0a\x01\x20\x00\x01" "12\xfe" "3A"sv, 0, 0,
     {L, T, U'A', 36, 0}},
    {"ChannelList", "ESC b channel list", "\x1b" "b\x01\x05\x0a\x00" "A"sv, 0, 0, {L, T, U'A', 36, 0}},
    {"VerticalTabStops", "ESC B then VT", "\x1b" "B\x05\x0a\x00\x0b" "A\x0b" "B"sv, 0, 1, {L, T + 600, U'B', 36, 0}},
    {"VerticalTabWithoutStops", "VT without stops is a line feed", "A\x0b" "B", 0, 1, {L, T + 60, U'B', 36, 0}},
    {"FormFeed", "FF: the next sheet", "A\x0c" "B", 1, 0, {L, T, U'B', 36, 0}},
    {"FormFeedKeepsFaces", "FF keeps the faces", "\x1b" "EA\x0c" "B", 1, 0, {L, T, U'B', 36, gs::BOLD}},
};
// clang-format on

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, CommandGivesCell) {
  const LayoutCase& c = GetParam();
  // Adds the description of the command to a failure message, next to the short test name.
  SCOPED_TRACE(c.what);
  const auto pages = layOut(c.bytes);
  // The two assertions stop the test before an index past the end is used, for instance when a
  // command wrongly swallows the character after it.
  ASSERT_GT(pages.size(), c.page);
  ASSERT_GT(pages[c.page].glyphs.size(), c.index);
  EXPECT_EQ(pages[c.page].glyphs[c.index], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, Layout, testing::ValuesIn(LAYOUT_CASES),
                         [](const testing::TestParamInfo<LayoutCase>& caseInfo) {
                           // Names of parameterized tests must be unique and made of letters and
                           // digits, which is why a case carries a name apart from its free
                           // description.
                           return std::string(caseInfo.param.name);
                         });

// Each line prints one glyph, so the number of glyphs on a sheet equals the number of its lines.
// The last line end leaves the head on the line below, at the left margin.
std::string lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "L\r\n";
  return text;
}

TEST(Sheets, A4HoldsTheWhole68LineText) {
  auto pages = layOut(lines(68) + "\x0c");
  ASSERT_EQ(pages.size(), 2u);  // one sheet out, the next one empty in the printer
  EXPECT_EQ(pages[0].glyphs.size(), 68u);
  EXPECT_EQ(pages[0].glyphs.back().y, T + 67 * 60);
  EXPECT_TRUE(pages[1].glyphs.empty());
}

TEST(Sheets, LineBeyondTheSheetGoesOnTheNext) {
  auto pages = layOut(lines(69));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].glyphs.size(), 68u);
  ASSERT_EQ(pages[1].glyphs.size(), 1u);
  // The line that did not fit starts at the top edge of the new sheet, not at some distance below
  // it.
  EXPECT_EQ(pages[1].glyphs[0].y, T);
}

TEST(Sheets, LetterPaperIsShorter) {
  auto pages = layOut(lines(69), Paper::LETTER);
  ASSERT_EQ(pages.size(), 2u);
  // Letter paper is 11 inches long and holds 64 lines, four fewer than A4, so of the 69 lines five
  // go to the next sheet.
  EXPECT_EQ(pages[0].glyphs.size(), 64u);
}

TEST(Sheets, PageLengthInLinesAndInches) {
  // One line more than the page length is sent, so the first sheet must stop exactly at it: 0x0A
  // means 10 lines. Where the command contains a zero byte, the string is built with an explicit
  // length of 4. The length of 0x17 = 23 inches is longer than the paper, so there the sheet
  // itself sets the limit of 68. With 10 lines and a skip of 2, 8 lines remain.
  EXPECT_EQ(layOut("\x1b"
                   "C\x0a" +
                   lines(11))[0]
                .glyphs.size(),
            10u);
  // 2 inches hold 12 lines of 1/6 inch.
  EXPECT_EQ(layOut(std::string("\x1b"
                               "C\x00\x02",
                               4) +
                   lines(13))[0]
                .glyphs.size(),
            12u);
  // ESC C 0 alone is not a page length: the next byte is the length in inches.
  EXPECT_EQ(layOut(std::string("\x1b"
                               "C\x00\x17",
                               4) +
                   lines(69))[0]
                .glyphs.size(),
            68u);
  // Skip over the perforation: 2 lines at the bottom stay free.
  EXPECT_EQ(layOut("\x1b"
                   "C\x0a\x1bN\x02" +
                   lines(11))[0]
                .glyphs.size(),
            8u);
  // ESC O cancels the skip set just before it, so the full 10 lines are usable again.
  EXPECT_EQ(layOut("\x1b"
                   "C\x0a\x1bN\x02\x1bO" +
                   lines(11))[0]
                .glyphs.size(),
            10u);
}

TEST(Sheets, EachFormLongerThanTheSheetStartsOnANewSheet) {
  // Forms of 72 lines on A4, which holds 68: lines 69 to 72 of each form on a
  // sheet of their own, the next form on a new sheet.
  std::string forms =
      "\x1b"
      "C\x48";
  // The lines carry the letter of their form and their number, so the first line of a sheet tells
  // exactly where the break fell.
  for (int form = 1; form <= 2; ++form)
    for (int line = 1; line <= 72; ++line) forms += (form == 1 ? "A" : "B") + std::to_string(line) + "\r\n";
  const auto pages = layOut(forms);
  ASSERT_EQ(pages.size(), 5u);  // the last one empty in the printer
  const struct {
    std::size_t lines;
    std::u32string first;
  } expected[] = {{68, U"A1"}, {4, U"A69"}, {68, U"B1"}, {4, U"B69"}, {0, U""}};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("sheet " + std::to_string(i + 1));
    std::u32string firstLine;
    std::size_t lines = 0;
    for (const auto& g : pages[i].glyphs) {
      // A line has several characters but just one in column 1, so counting those counts lines.
      if (g.x == L) ++lines;
      // The characters at the top edge, in the order printed, spell the first line of the sheet,
      // such as A69.
      if (g.y == T) firstLine += g.character;
    }
    EXPECT_EQ(lines, expected[i].lines);
    EXPECT_TRUE(firstLine == expected[i].first);
  }
  // The sheet of the form's last lines holds them from its top, in their spacing.
  ASSERT_FALSE(pages[1].glyphs.empty());
  EXPECT_EQ(pages[1].glyphs.back().y, T + 3 * 60);
}

TEST(Sheets, AFormLongerThanTheSheetKeepsItsBottomMarginAndFormFeed) {
  // 72 lines less a bottom margin of 2: 68 on the first sheet, 2 on the next,
  // then the next form; a form feed on the further sheet ends the form.
  const auto margin = layOut(
      "\x1b"
      "C\x48\x1bN\x02" +
      lines(71));
  ASSERT_EQ(margin.size(), 3u);
  EXPECT_EQ(margin[0].glyphs.size(), 68u);
  EXPECT_EQ(margin[1].glyphs.size(), 2u);
  EXPECT_EQ(margin[2].glyphs.size(), 1u);
  const auto feed = layOut(
      "\x1b"
      "C\x48" +
      lines(70) +
      "\x0c"
      "X");
  // The form feed ends the whole form from its second sheet, so X comes on the third sheet with no
  // blank one between.
  ASSERT_EQ(feed.size(), 3u);
  EXPECT_EQ(feed[1].glyphs.size(), 2u);
  ASSERT_EQ(feed[2].glyphs.size(), 1u);
  EXPECT_EQ(feed[2].glyphs[0], (PrintedGlyph{L, T, U'X', 36, 0}));
}

TEST(Sheets, VerticalTabPastTheLastStopEjects) {
  auto pages = layOut(
      "\x1b"
      "B\x05\x00\x0b\x0b"
      "A"sv);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[1].glyphs.at(0).y, T);
}

TEST(Sheets, EjectPrintedOnlyWhenSomethingIsOnTheSheet) {
  DotMatrixPrinter printer;
  Collector sink;
  // A new printer has nothing on its sheet, so nothing is ejected. That differs from a form feed,
  // which gives out an empty sheet as well.
  EXPECT_FALSE(printer.ejectPrinted(sink));
  printer.feed(bytesOf("\x1b"
                       "E"),
               sink);
  // Switching to bold changes the state of the printer but puts no glyph on the sheet, so there is
  // still nothing to eject.
  EXPECT_FALSE(printer.ejectPrinted(sink));
  printer.feed(bytesOf("A"), sink);
  EXPECT_TRUE(printer.ejectPrinted(sink));
  EXPECT_EQ(sink.pages.size(), 1u);
  // After the eject a fresh sheet is in the printer, so the same glyphs cannot be given out twice.
  EXPECT_TRUE(printer.currentPage().glyphs.empty());
}

TEST(Stream, StateIsKeptBetweenFeeds) {
  // A control string, then a printout: the printer stays in the state the first left.
  DotMatrixPrinter printer;
  Collector sink;
  printer.feed(bytesOf("\x1bR\x02\x1b"
                       "E"),
               sink);
  // The German character set and bold were chosen in the earlier call, so this brace must come out
  // as a bold ä.
  printer.feed(bytesOf("{\r\n"), sink);
  ASSERT_EQ(printer.currentPage().glyphs.size(), 1u);
  EXPECT_EQ(printer.currentPage().glyphs[0], (PrintedGlyph{L, T, U'ä', 36, gs::BOLD}));
}

TEST(Stream, SequenceSplitAcrossFeeds) {
  DotMatrixPrinter printer;
  Collector sink;
  // Every byte comes in a call of its own, so the printer must remember not just that a command is
  // open but also which one and which parameters have arrived. The bytes 0A 00 after ESC $ make
  // 10/60 inch, which is 60 units, and the underline from the first command still holds.
  for (std::string_view part : {"\x1b"sv, "-"sv, "\x01"sv, "\x1b"sv, "$"sv, "\x0a"sv, "\x00"sv, "A"sv})
    printer.feed(bytesOf(part), sink);
  ASSERT_EQ(printer.currentPage().glyphs.size(), 1u);
  EXPECT_EQ(printer.currentPage().glyphs[0], (PrintedGlyph{L + 60, T, U'A', 36, gs::UNDERLINE}));
}

TEST(Stream, EndOfDataDropsAnUnfinishedSequence) {
  // A control string cut off in the middle of a bit image does not swallow the
  // printout that follows.
  DotMatrixPrinter printer;
  Collector sink;
  // The image announces 0xFFFF columns. In this mode a column takes three bytes, as the table's
  // case with 3 columns and 9 data bytes shows, so up to 196605 further bytes would be taken as
  // image data.
  printer.feed(bytesOf("\x1b*\x27\xff\xff"), sink);
  // This must come before the next feed; otherwise the A would be swallowed as part of the image.
  printer.dropUnfinishedCommand();
  printer.feed(bytesOf("A"), sink);
  ASSERT_EQ(printer.currentPage().glyphs.size(), 1u);
  EXPECT_EQ(printer.currentPage().glyphs[0].character, U'A');
}

TEST(Limits, OverprintingIsBounded) {
  std::string text;
  // The backspace returns to the same place after each A, so neither a wrap nor a new sheet ever
  // relieves the page, and without a limit its glyph list would grow with the input.
  for (std::size_t i = 0; i < DotMatrixPrinter::MAX_GLYPHS_PER_PAGE + 1000; ++i) text += "A\b";
  auto pages = layOut(text + "\r\nB");
  ASSERT_EQ(pages.size(), 1u);
  // The surplus glyphs are dropped, and so is the B on the next line, since the sheet is already
  // full. Reaching the limit does not eject the sheet.
  EXPECT_EQ(pages[0].glyphs.size(), DotMatrixPrinter::MAX_GLYPHS_PER_PAGE);
}

TEST(Limits, FormFeedsMakeEmptySheetsWithoutStoringThem) {
  DotMatrixPrinter printer;
  // Counts the sheets instead of keeping them, so that a hundred thousand of them take no memory
  // in the test.
  struct Counter : PageSink {
    void takePage(const PrintedPage& page) override {
      ++pages;
      if (!page.glyphs.empty()) ++printed;
    }
    long pages = 0;
    long printed = 0;
  } counter;
  const std::string feeds(100000, '\x0c');
  printer.feed(bytesOf(feeds), counter);
  EXPECT_EQ(counter.pages, 100000);
  EXPECT_EQ(counter.printed, 0);
}

TEST(Limits, ZeroLineSpacingAndTinyPagesEnd) {
  // Line spacing 0: line feeds do not move; a page length of one such line: every line feed ejects.
  auto still = layOut(std::string("\x1b"
                                  "3\x00",
                                  3) +
                      std::string(1000, '\n') + "A");
  // With a spacing of 0 the thousand line feeds leave the head where it is, so they eject nothing.
  EXPECT_EQ(still.size(), 1u);
  auto tiny = layOut(
      "\x1b"
      "3\x01\x1b"
      "C\x01" +
      std::string(10, '\n'));
  // The spacing is 1/180 inch and the page is one such line long, so each of the ten line feeds
  // ejects a sheet. With the one left in the printer that makes 11.
  EXPECT_EQ(tiny.size(), 11u);
  // A page length of 0 lines of spacing 0 is refused: the page stays as it was.
  auto refused = layOut(std::string("\x1b"
                                    "3\x00\x1b"
                                    "C\x05\x1b"
                                    "2",
                                    8) +
                        lines(69));
  // Five lines of spacing 0 would make a page of length 0. ESC C is therefore refused, and after
  // ESC 2 restores the normal spacing the first sheet holds its usual 68 lines.
  EXPECT_EQ(refused[0].glyphs.size(), 68u);
}

TEST(Limits, AnyBytesStayOnTheSheet) {
  // Random streams, and streams of ESC sequences with random parameters: no
  // crash, no character outside the printable area, the glyph limit kept.
  std::mt19937 random(20261224);
  const PaperSize a4 = paperSize(Paper::A4);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    // Odd rounds put an ESC before every third byte, because plain random bytes would seldom reach
    // the command parameters.
    const bool escapes = round % 2 == 1;
    for (int i = 0; i < 4000; ++i) {
      if (escapes && i % 3 == 0) bytes += '\x1b';
      bytes += static_cast<char>(random() & 0xFF);
    }
    DotMatrixPrinter printer;
    // Checks the sheets as they are ejected, so that none has to be stored.
    struct Check : PageSink {
      void takePage(const PrintedPage& page) override { check(page); }
      void check(const PrintedPage& page) {
        EXPECT_LE(page.glyphs.size(), DotMatrixPrinter::MAX_GLYPHS_PER_PAGE);
        for (const auto& g : page.glyphs) {
          EXPECT_GE(g.x, L);
          // Allows 72 units past the line length, which is the width of one double-width character
          // at 10 cpi.
          EXPECT_LE(g.x + g.width, L + DotMatrixPrinter::LINE_LENGTH + 72);
          EXPECT_GE(g.y, T);
          // The whole cell must lie on the paper, not just its upper edge.
          EXPECT_LE(g.y + CELL_HEIGHT, height);
          // Nothing below a blank may appear as a glyph, so control codes never end up in the
          // printed text.
          EXPECT_GE(g.character, U' ');
        }
      }
      // Set from outside after construction, because a local struct cannot use the variables of
      // the function around it.
      int height = 0;
    } check;
    check.height = a4.height;
    printer.feed(bytesOf(bytes), check);
    // The sheet still in the printer never went through takePage, so it is checked here.
    check.check(printer.currentPage());
    // Whatever came before, a reset and a line end give a normal line.
    printer.dropUnfinishedCommand();
    // The unfinished command had to be dropped first, or these bytes could be taken as its
    // parameters. ESC @ then resets faces, margins and spacing, and the form feed brings a clean
    // sheet, so the A must stand alone in the first cell.
    printer.feed(bytesOf("\x1b@\x0c"
                         "A"),
                 check);
    ASSERT_EQ(printer.currentPage().glyphs.size(), 1u) << "round " << round;
    EXPECT_EQ(printer.currentPage().glyphs[0], (PrintedGlyph{L, T, U'A', 36, 0})) << "round " << round;
    // Stops after the first bad round, so that its messages are not buried under those of the
    // rounds that follow.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace zpa
