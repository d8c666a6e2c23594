// The key-script notation: what each piece of text turns into, and the
// mistakes the parser refuses with their place in the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/replay/Script.h"

namespace zpa::replay {
namespace {

// Builds the step expected for a character key that is not typed ahead. A repeat stays one step
// carrying its count, so "<x*3>" is compared with ch('x', 3) and not with three steps.
KeyStep ch(std::uint8_t c, long count = 1) {
  return KeyStep{Key::character(c), false, count};
}
// The same for keys known by their scan code: "<Down*7>" is expected as ext(80, 7). The two kinds
// must not be mixed, as ch(80) would be the letter P and not the Down key.
KeyStep ext(std::uint8_t scan, long count = 1) {
  return KeyStep{Key::extended(scan), false, count};
}
// The step comes in by value, so the caller's own is untouched. Key and count are kept:
// ahead(ext(61, 2)) is what "<~F3*2>" has to give.
KeyStep ahead(KeyStep step) {
  step.typedAhead = true;
  return step;
}

// One script and the steps it must turn into, in order. The name becomes part of the test's name,
// so it has to be unique in its suite and made of letters and digits only.
struct ParseCase {
  const char* name;
  const char* script;
  std::vector<Step> steps;
};

// Empty on purpose: it only ties the parameter type to the suite, so that the cases below run as
// separate tests.
class ParseCases : public ::testing::TestWithParam<ParseCase> {};

// The whole lists are compared, so a step too many, one missing or one out of order fails as well
// as a wrong key.
TEST_P(ParseCases, GiveTheseSteps) {
  const auto& c = GetParam();
  const ParseResult result = parseScript(c.script);
  // Must stop the test here, since steps mean nothing after an error. The message is only
  // evaluated when the check fails, and then error is set and may be dereferenced.
  ASSERT_FALSE(result.error) << result.error->message;
  EXPECT_EQ(result.steps, c.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Notation, ParseCases,
    ::testing::Values(
        ParseCase{"EmptyScript", "", {}},
        // Text is typed as it stands, German letters as their CP437 bytes; line ends type nothing.
        ParseCase{"TextAsItStands", "ab 1", {ch('a'), ch('b'), ch(' '), ch('1')}},
        ParseCase{
            "GermanLettersAsCodePage437", "Grüße§", {ch('G'), ch('r'), ch(0x81), ch(0xE1), ch('e'), ch(21)}},
        // What code page 437 lacks is typed as its stand-in.
        ParseCase{"StandInsAsTyped",
                  "5€„ł<€>",
                  {ch('5'), ch('E'), ch('U'), ch('R'), ch('"'), ch('l'), ch('E'), ch('U'), ch('R')}},
        // A paste keeps its line ends and takes nothing as a key or directive.
        ParseCase{"Paste",
                  "a<paste>x <Enter>\r\ny€\x1b</paste>b<paste></paste>",
                  {ch('a'), PasteStep{"x <Enter>\nyEUR", false}, ch('b'), PasteStep{"", false}}},
        ParseCase{"PasteWithoutStandIn", "<paste>a☃b</paste>", {PasteStep{"ab", true}}},
        ParseCase{"LineEndsTypeNothing", "a\nb\r\nc", {ch('a'), ch('b'), ch('c')}},
        ParseCase{"ClosingBracketAlone", "x>y", {ch('x'), ch('>'), ch('y')}},
        // Named keys.
        ParseCase{"NamedCharacterKeys",
                  "<Enter><Esc><Tab><BS><Space><lt>",
                  {ch(13), ch(27), ch(9), ch(8), ch(32), ch('<')}},
        ParseCase{"NamedCursorKeys",
                  "<S-Tab><Up><Down><Left><Right><Home><End><PgUp><PgDn><Ins><Del><Center>",
                  {ext(15), ext(72), ext(80), ext(75), ext(77), ext(71), ext(79), ext(73), ext(81), ext(82),
                   ext(83), ext(76)}},
        ParseCase{"FunctionKeys",
                  "<F1><F10><S-F1><S-F10><C-F1><C-F10><A-F1><A-F10>",
                  {ext(59), ext(68), ext(84), ext(93), ext(94), ext(103), ext(104), ext(113)}},
        ParseCase{"AltLetters", "<A-A><A-Z><A-S><A-M><a-q>", {ext(30), ext(44), ext(31), ext(50), ext(16)}},
        ParseCase{"ControlKeys",
                  "<C-Left><C-Right><C-End><C-PgUp><C-PgDn><C-Home>",
                  {ext(115), ext(116), ext(117), ext(132), ext(118), ext(119)}},
        // Names do not care about case; single characters do.
        ParseCase{"NamesInAnyCase", "<enter><ESC><pgdn>", {ch(13), ch(27), ext(81)}},
        ParseCase{"SingleCharactersKeepTheirCase",
                  "<a><A><ä><<><>><~><#x>",
                  {ch('a'), ch('A'), ch(0x84), ch('<'), ch('>'), ch('~')}},
        ParseCase{"BlankInBrackets", "< >", {ch(' ')}},
        // Codes.
        ParseCase{"KeyAndScanCodes",
                  "<key 65><key 255><key 1><scan 59><scan  132>",
                  {ch(65), ch(255), ch(1), ext(59), ext(132)}},
        // Repeats and keys typed ahead.
        ParseCase{
            "Repeats", "<Down*7><x*3><**2><key 65*2>", {ext(80, 7), ch('x', 3), ch('*', 2), ch('A', 2)}},
        ParseCase{"RepeatOfZero", "<Down*0>a", {ch('a')}},
        ParseCase{"TypedAhead",
                  "<~Esc><~a><~F3*2><~~>",
                  {ahead(ch(27)), ahead(ch('a')), ahead(ext(61, 2)), ahead(ch('~'))}},
        // Directives.
        ParseCase{"Snapshots",
                  "<snap>a<snap after a><snap  spaced  label >",
                  {SnapStep{""}, ch('a'), SnapStep{"after a"}, SnapStep{"spaced  label"}}},
        ParseCase{"Pictures",
                  "<png bild.png>x<PNG  bilder/zwei teile.png >",
                  {PictureStep{"bild.png"}, ch('x'), PictureStep{"bilder/zwei teile.png"}}},
        ParseCase{"Comments", "<# a comment with <, * and\nline ends>b<#>", {ch('b')}},
        ParseCase{"SetWriteProtect",
                  "<set write-protect on><set write-protect off>",
                  {SetStep{SetStep::What::WRITE_PROTECT, 1}, SetStep{SetStep::What::WRITE_PROTECT, 0}}},
        ParseCase{
            "SetDiskFullAfter",
            "<set disk-full-after 100><set disk-full-after off>",
            {SetStep{SetStep::What::DISK_FULL_AFTER, 100}, SetStep{SetStep::What::DISK_FULL_AFTER, {}}}},
        ParseCase{"SetPrinterStatus",
                  "<set printer-status 0><set printer-status 255>",
                  {SetStep{SetStep::What::PRINTER_STATUS, 0}, SetStep{SetStep::What::PRINTER_STATUS, 255}}},
        ParseCase{
            "SetPrinterFailAfter",
            "<set printer-fail-after 0><set printer-fail-after OFF>",
            {SetStep{SetStep::What::PRINTER_FAIL_AFTER, 0}, SetStep{SetStep::What::PRINTER_FAIL_AFTER, {}}}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A script that must be refused, with the place to be reported; line and column count from 1. The
// messagePart is a fragment, so the wording around it can change without breaking the case.
struct ErrorCase {
  const char* name;
  const char* script;
  int line;
  int column;
  const char* messagePart;
};

// A class of its own because a parameterized suite has one parameter type, and here it is
// ErrorCase.
class ErrorCases : public ::testing::TestWithParam<ErrorCase> {};

// A mistake anywhere voids the whole script: "ab<Foo>" starts with two good characters, yet no
// step may come back. That way a caller cannot replay half a script by accident.
TEST_P(ErrorCases, AreRefusedWithTheirPlace) {
  const auto& c = GetParam();
  const ParseResult result = parseScript(c.script);
  // Guards the lines below, which dereference error.
  ASSERT_TRUE(result.error) << c.script;
  EXPECT_TRUE(result.steps.empty());
  EXPECT_EQ(result.error->line, c.line);
  EXPECT_EQ(result.error->column, c.column);
  EXPECT_NE(result.error->message.find(c.messagePart), std::string::npos) << result.error->message;
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, ErrorCases,
    ::testing::Values(ErrorCase{"UnknownName", "ab<Foo>", 1, 3, "unknown key <Foo>"},
                      ErrorCase{"UnclosedOnTheSecondLine", "ä\nxy<Enter", 2, 3, "without its closing"},
                      ErrorCase{"LineEndInsideBrackets", "<Enter\n>", 1, 1, "without its closing"},
                      ErrorCase{"UnclosedAtTheEnd", "a<", 1, 2, "without its closing"},
                      ErrorCase{"UnclosedComment", "<# never closed", 1, 1, "comment"},
                      ErrorCase{"TabCharacter", "\t", 1, 1, "code page 437"},
                      ErrorCase{"NoStandIn", "ok☃", 1, 3, "code page 437 code or stand-in"},
                      ErrorCase{"UnclosedPaste", "a<paste>b\nc", 1, 2, "</paste>"},
                      ErrorCase{"RepeatOfAStandIn", "<€*3>", 1, 1, "unknown key"},
                      ErrorCase{"BrokenUtf8", "a\xff", 1, 2, "UTF-8"},
                      ErrorCase{"EmptyBrackets", "<>", 1, 1, "without its closing"},
                      ErrorCase{"NoF11", "<F11>", 1, 1, "unknown key"},
                      ErrorCase{"NoShiftF0", "<S-F0>", 1, 1, "unknown key"},
                      ErrorCase{"NoAltDigit", "<A-1>", 1, 1, "unknown key"},
                      ErrorCase{"KeyCodeZero", "<key 0>", 1, 1, "unknown key"},
                      ErrorCase{"KeyCodeTooLarge", "<key 256>", 1, 1, "unknown key"},
                      ErrorCase{"ScanCodeNotANumber", "<scan x>", 1, 1, "unknown key"},
                      ErrorCase{"NoStandInInBrackets", "<☃>", 1, 1, "unknown key"},
                      ErrorCase{"RepeatWithoutAKey", "<*3>", 1, 1, "unknown key"},
                      ErrorCase{"NegativeRepeat", "<Down*-1>", 1, 1, "unknown key"},
                      ErrorCase{"RepeatCountTooLarge", "<Down*99999999999>", 1, 1, "repeat count"},
                      ErrorCase{"SnapTypedAhead", "<~snap>", 1, 1, "unknown key"},
                      ErrorCase{"PictureWithoutAFile", "a<png >", 1, 2, "name of the picture file"},
                      ErrorCase{"WriteProtectYes", "<set write-protect yes>", 1, 1, "on or off"},
                      ErrorCase{"DiskFullWithoutANumber", "<set disk-full-after>", 1, 1, "number of bytes"},
                      ErrorCase{"NegativePrinterFail", "<set printer-fail-after -3>", 1, 1,
                                "number of bytes"},
                      ErrorCase{"PrinterStatusTooLarge", "<set printer-status 256>", 1, 1, "0-255"},
                      ErrorCase{"UnknownSetting", "<set colour red>", 1, 1, "unknown setting"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Looks keys up by the bare name that would stand between the brackets. The result is empty for
// what is not a single key, so callers have to test it before use.
TEST(KeyByName, KnowsTheNamesWithoutBrackets) {
  EXPECT_EQ(keyByName("Enter"), Key::character(13));
  // The Alt function keys start at 104 for F1, so F4 is 104 + 3 = 107.
  EXPECT_EQ(keyByName("A-F4"), Key::extended(107));
  EXPECT_EQ(keyByName("ß"), Key::character(0xE1));
  EXPECT_FALSE(keyByName(""));
  // A repeat belongs to the script notation and not to the name, so it is not cut off here but
  // makes the name unknown.
  EXPECT_FALSE(keyByName("Enter*2"));
}

}  // namespace
}  // namespace zpa::replay
