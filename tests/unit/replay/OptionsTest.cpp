// The command line of zpa-replay: every option, its value forms, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/replay/Options.h"

namespace zpa::replay {
namespace {

// Passed in as the current day instead of the real clock, so the default date in the first test
// stays the same on whatever day the tests run.
constexpr CalendarDay TODAY{2026, 12, 22};

// The views must outlive the result if it keeps them; here they point at string literals, which
// last for the whole program.
OptionsResult parse(std::vector<std::string_view> arguments) {
  return parseOptions(arguments, TODAY);
}

TEST(Options, DefaultsNeedOnlyTheScript) {
  const auto r = parse({"script.keys"});
  ASSERT_FALSE(r.error);
  const ReplayOptions& o = r.options;
  EXPECT_EQ(o.script, "script.keys");
  EXPECT_EQ(o.directory, ".");
  EXPECT_EQ(o.date.year, 2026);
  EXPECT_EQ(o.date.day, 22);
  EXPECT_FALSE(o.monochrome);
  EXPECT_TRUE(o.loader);
  EXPECT_FALSE(o.attributes);
  EXPECT_FALSE(o.writeProtect);
  EXPECT_FALSE(o.diskFullAfter);
  EXPECT_FALSE(o.printerFile);
  // The replay host reports this same 223 until a script setting changes it, so the two defaults
  // must stay in step.
  EXPECT_EQ(o.printerStatus, 223);
  EXPECT_FALSE(o.printerFailAfter);
  EXPECT_FALSE(o.outFile);
}

// Mixes both value forms on purpose: "--dir data" takes the next argument, "--printer-status=24"
// carries its value after the equals sign. The lone "-" at the end counts as the script, not as an
// option.
TEST(Options, EveryOptionIsTaken) {
  const auto r = parse({"--dir", "data", "--date", "1984-02-29", "--mono", "--printer", "lpt.out",
                        "--printer-status=24", "--printer-fail-after", "100", "--write-protect",
                        "--disk-full-after=0", "--no-loader", "--attrs", "--out", "o.txt", "-"});
  // The error text is evaluated only when the assertion fails, that is, when there is an error to
  // dereference.
  ASSERT_FALSE(r.error) << *r.error;
  const ReplayOptions& o = r.options;
  EXPECT_EQ(o.directory, "data");
  EXPECT_EQ(o.date.year, 1984);
  EXPECT_EQ(o.date.month, 2);
  EXPECT_EQ(o.date.day, 29);
  EXPECT_TRUE(o.monochrome);
  EXPECT_EQ(o.printerFile, "lpt.out");
  EXPECT_EQ(o.printerStatus, 24);
  EXPECT_EQ(o.printerFailAfter, 100);
  EXPECT_TRUE(o.writeProtect);
  // Zero is a limit that was given, not a missing one: an empty optional would compare unequal to
  // 0.
  EXPECT_EQ(o.diskFullAfter, 0);
  EXPECT_FALSE(o.loader);
  EXPECT_TRUE(o.attributes);
  EXPECT_EQ(o.outFile, "o.txt");
  EXPECT_EQ(o.script, "-");
}

// A value sets exactly one of printerSetting and printerFile. The form must stand at the start:
// "PDF:out" is a form, while "/tmp/PDF" is a plain path although it ends in the same letters.
TEST(Options, PrinterFormsInAnyCaseAndPlainPathsAsFiles) {
  struct Case {
    const char* value;
    bool form;  // a destination form (as ZPA_PRINTER's), else a raw file
  };
  for (const Case& c : {Case{"pdf:out", true}, Case{"PDF:out", true}, Case{"Lp:Buero", true},
                        Case{"LP-RAW", true}, Case{"lpt.out", false}, Case{"/tmp/PDF", false}}) {
    const auto r = parse({"--printer", c.value, "a.keys"});
    ASSERT_FALSE(r.error) << c.value << ": " << *r.error;
    EXPECT_EQ(r.options.printerSetting.has_value(), c.form) << c.value;
    EXPECT_EQ(r.options.printerFile.has_value(), !c.form) << c.value;
    if (c.form) {
      // Case is ignored for recognising the form only; the setting keeps the spelling given, so
      // "Lp:Buero" is not folded.
      EXPECT_EQ(*r.options.printerSetting, c.value);
    }
  }
  // A form that needs a name after its colon is refused without one; it does not fall back to a
  // file called "PDF:".
  EXPECT_TRUE(parse({"--printer", "PDF:", "a.keys"}).error);
}

TEST(Options, TheLaterOfTwoCountsAndDashDashEndsOptions) {
  const auto r = parse({"--date", "1990-01-01", "--date=1991-02-03", "--", "--odd-name.keys"});
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.options.date.year, 1991);
  EXPECT_EQ(r.options.script, "--odd-name.keys");
}

// Parsing ends at --version, so the unknown option behind it is not reached and gives no error.
// Neither option needs a script, but a value attached to --version is a mistake.
TEST(Options, HelpAndVersionStopAtOnce) {
  EXPECT_TRUE(parse({"--help"}).help);
  const auto version = parse({"--version", "--bogus"});
  EXPECT_TRUE(version.version);
  EXPECT_FALSE(version.error);
  EXPECT_TRUE(parse({"--version=x", "a.keys"}).error);
}

TEST(Options, MistakesAreRefused) {
  // The dates probe both edges: 1979-12-31 and 2100-01-01 lie one day outside the years 1980 to
  // 2099. 1990-1-1 fails for its missing zeros, 1990-02-30 because the calendar has no such day.
  const std::vector<std::vector<std::string_view>> cases = {
      {},
      {"a.keys", "b.keys"},
      {"--bogus", "a.keys"},
      {"--dir"},
      {"--dir", "", "a.keys"},
      {"--date", "1990-1-1", "a.keys"},
      {"--date", "1979-12-31", "a.keys"},
      {"--date", "2100-01-01", "a.keys"},
      {"--date", "1990-02-30", "a.keys"},
      {"--date", "1990-13-01", "a.keys"},
      {"--printer-status", "256", "a.keys"},
      {"--printer-status", "-1", "a.keys"},
      {"--printer-fail-after", "x", "a.keys"},
      {"--disk-full-after", "12k", "a.keys"},
      {"--mono=yes", "a.keys"},
  };
  for (const auto& arguments : cases) {
    const auto r = parse(arguments);
    // An empty argument list is one of the cases, and front() on an empty vector is undefined,
    // hence the test before it.
    EXPECT_TRUE(r.error) << (arguments.empty() ? "(nothing)" : std::string(arguments.front()));
  }
}

}  // namespace
}  // namespace zpa::replay
