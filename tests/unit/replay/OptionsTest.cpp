// The command line of zpa-replay: every option, its value forms, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/replay/Options.h"

namespace zpa::replay {
namespace {

// These tests call the option parser directly, without starting a process. parse() hands it this
// fixed day as today, so the default date does not depend on the clock. A result carries either an
// error text or the options, so tests check the error before they read an option. Refusals are
// tested twice: a broad list only asks that there is an error, and a second list compares the
// German text word for word.
constexpr CalendarDay TODAY{2026, 12, 22};

// The vector lives only for the call, but the views in it point at string literals, which last for
// the whole program.
OptionsResult parse(std::vector<std::string_view> arguments) {
  return parseOptions(arguments, TODAY);
}

TEST(Options, DefaultsNeedOnlyTheScript) {
  const auto r = parse({"script.keys"});
  ASSERT_FALSE(r.error);
  const ReplayOptions& o = r.options;
  EXPECT_EQ(o.script, "script.keys");
  EXPECT_EQ(o.directory, ".");
  // No --date was given, so this is the day from TODAY.
  EXPECT_EQ(o.date.year, 2026);
  EXPECT_EQ(o.date.day, 22);
  EXPECT_FALSE(o.monochrome);
  EXPECT_TRUE(o.loader);
  EXPECT_FALSE(o.attributes);
  EXPECT_FALSE(o.writeProtect);
  EXPECT_FALSE(o.diskFullAfter);
  // An empty optional: no file was named, so there is no path to write to.
  EXPECT_FALSE(o.printerFile);
  EXPECT_EQ(o.printerStatus, 223);
  EXPECT_FALSE(o.printerFailAfter);
  EXPECT_FALSE(o.outFile);
}

TEST(Options, EveryOptionIsTaken) {
  // Mixes both ways to give a value, as the next argument and after "=". 1984 is a leap year, so
  // February 29 must pass, and the lone "-" at the end is the script, not an option.
  const auto r = parse({"--dir", "data", "--date", "1984-02-29", "--mono", "--printer", "lpt.out",
                        "--printer-status=24", "--printer-fail-after", "100", "--write-protect",
                        "--disk-full-after=0", "--no-loader", "--attrs", "--out", "o.txt", "-"});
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
  // Zero is a valid limit and must not be taken for a missing one.
  EXPECT_EQ(o.diskFullAfter, 0);
  EXPECT_FALSE(o.loader);
  EXPECT_TRUE(o.attributes);
  EXPECT_EQ(o.outFile, "o.txt");
  EXPECT_EQ(o.script, "-");
}

// The start of the value decides, in upper or lower case: "pdf:", "lp:" and "lp-raw" name a
// destination, and the rest here is a file. "/tmp/PDF" stays a path because the word does not
// stand at its start.
TEST(Options, PrinterFormsInAnyCaseAndPlainPathsAsFiles) {
  struct Case {
    const char* value;
    bool form;  // a destination form (as ZPA_PRINTER's), else a raw file
  };
  for (const Case& c : {Case{"pdf:out", true}, Case{"PDF:out", true}, Case{"Lp:Buero", true},
                        Case{"LP-RAW", true}, Case{"lpt.out", false}, Case{"/tmp/PDF", false}}) {
    const auto r = parse({"--printer", c.value, "a.keys"});
    ASSERT_FALSE(r.error) << c.value << ": " << *r.error;
    // This check and the next go together: exactly one of the two fields is filled, never both.
    EXPECT_EQ(r.options.printerSetting.has_value(), c.form) << c.value;
    EXPECT_EQ(r.options.printerFile.has_value(), !c.form) << c.value;
    if (c.form) {
      // The value is kept as typed, so "Lp:Buero" does not lose its capitals, which matter for the
      // part after the colon.
      EXPECT_EQ(*r.options.printerSetting, c.value);
    }
  }
  // A destination form without its directory is an error and does not fall back to a file called
  // "PDF:".
  EXPECT_TRUE(parse({"--printer", "PDF:", "a.keys"}).error);
}

TEST(Options, TheLaterOfTwoCountsAndDashDashEndsOptions) {
  // After "--" an argument is taken as the script even when it begins with dashes.
  const auto r = parse({"--date", "1990-01-01", "--date=1991-02-03", "--", "--odd-name.keys"});
  ASSERT_FALSE(r.error);
  EXPECT_EQ(r.options.date.year, 1991);
  EXPECT_EQ(r.options.script, "--odd-name.keys");
}

TEST(Options, HelpAndVersionStopAtOnce) {
  EXPECT_TRUE(parse({"--help"}).help);
  // Parsing stops at --version, so neither the unknown option behind it nor the missing script is
  // an error. With a value attached it is refused like any other switch.
  const auto version = parse({"--version", "--bogus"});
  EXPECT_TRUE(version.version);
  EXPECT_FALSE(version.error);
  EXPECT_TRUE(parse({"--version=x", "a.keys"}).error);
}

TEST(Options, MistakesAreRefused) {
  // Several entries stand just outside a limit: 1979-12-31 and 2100-01-01 are the neighbours of
  // the accepted range of days, and 256 is one more than a status byte holds. "1990-1-1" lacks the
  // leading zeros, and "12k" starts as a number but does not end as one.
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
    // The first entry is an empty list, and front() on an empty vector is undefined, hence the
    // test before it.
    EXPECT_TRUE(r.error) << (arguments.empty() ? "(nothing)" : std::string(arguments.front()));
  }
}

TEST(Options, RefusalsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string_view> arguments;
    const char* error;
  };
  // An empty value counts as none: "--out=" gets the same kind of message as "--dir" at the end of
  // the line. The name in a message is the bare option, without the "=" and what follows.
  const std::vector<Case> cases = {
      {{}, "kein Skript angegeben"},
      {{"a.keys", "b.keys"}, "überflüssiges Argument „b.keys“ (nur ein Skript)"},
      {{"--bogus", "a.keys"}, "unbekannte Option „--bogus“"},
      {{"--dir"}, "Option „--dir“ braucht einen Pfad"},
      {{"--out=", "a.keys"}, "Option „--out“ braucht einen Pfad"},
      {{"--date", "1990-02-30", "a.keys"},
       "Option „--date“ braucht einen Tag, den DOS kennt, als JJJJ-MM-TT (1980-01-01 bis 2099-12-31)"},
      {{"--paper", "a5", "a.keys"}, "Option „--paper“ braucht a4 oder letter"},
      {{"--printer-status", "256", "a.keys"},
       "Option „--printer-status“ braucht ein Statusbyte von 0 bis 255"},
      {{"--disk-full-after", "12k", "a.keys"}, "Option „--disk-full-after“ braucht eine Anzahl Bytes"},
      {{"--attrs=1", "a.keys"}, "Option „--attrs“ hat keinen Wert"},
      {{"--printer", "pdf:", "a.keys"}, "--printer pdf: braucht das Verzeichnis für die PDF-Dateien"},
      {{"--printer", "lp:-x", "a.keys"},
       "--printer: der Name der Druckerwarteschlange „-x“ ist nicht erlaubt (nur Buchstaben, Ziffern und . _ "
       "- @, "
       "nicht - am Anfang)"},
  };
  for (const Case& c : cases) {
    const auto r = parse(c.arguments);
    // Must be an ASSERT, since the next line dereferences the error.
    ASSERT_TRUE(r.error) << c.error;
    EXPECT_EQ(*r.error, c.error);
  }
}

TEST(Options, TheHelpNamesEveryOptionWithinTheTerminalsWidth) {
  const std::string help = usageText();
  EXPECT_EQ(help.rfind("Aufruf: zpa-replay [OPTION]... SKRIPT\n", 0), 0u);
  // The blank in "--printer " keeps it from matching "--printer-status", and the bracket in
  // "--printer lp[" keeps it apart from the lp-raw form.
  for (const char* option :
       {"--dir", "--date", "--mono", "--printer ", "--printer pdf:", "--printer lp[", "--printer lp-raw[",
        "--paper", "--printer-status", "--printer-fail-after", "--write-protect", "--disk-full-after",
        "--no-loader", "--attrs", "--out", "--help", "--version", "Rückgabewert"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  std::size_t start = 0;
  while (start < help.size()) {
    const std::size_t end = help.find('\n', start);
    const std::string line = help.substr(start, end - start);
    // Characters, not bytes: UTF-8's continuation bytes take no column.
    std::size_t columns = 0;
    // In UTF-8 an "ü" is the bytes C3 BC. C3 masked with C0 gives C0 and counts; BC gives 80 and
    // does not, so the letter takes one column.
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // At most 79 columns, so a line never fills the last column of an 80-column terminal.
    EXPECT_LT(columns, 80u) << line;
    start = end + 1;
  }
}

}  // namespace
}  // namespace zpa::replay

namespace zpa::replay {
namespace {

TEST(Options, PicturesOfARunAndOfAStoredSnapshot) {
  const auto run = parse({"--png=end.png", "s.keys"});
  ASSERT_FALSE(run.error);
  EXPECT_EQ(run.options.pngFile, "end.png");
  EXPECT_FALSE(run.options.fromSnapshot);

  // Drawing from a stored snapshot runs no program, so this is a complete command line without a
  // script.
  const auto draw = parse({"--from-snapshot", "a.snap", "--png", "a.png"});
  ASSERT_FALSE(draw.error) << *draw.error;
  EXPECT_EQ(draw.options.fromSnapshot, "a.snap");
  EXPECT_EQ(draw.options.pngFile, "a.png");

  struct Refused {
    std::vector<std::string_view> arguments;
    const char* messagePart;
  };
  // --from-snapshot needs --png as its only output and excludes a script. The messages are
  // compared in part, because only the reason matters here.
  for (const auto& c :
       {Refused{{"--from-snapshot", "a.snap"}, "braucht --png"},
        Refused{{"--from-snapshot", "a.snap", "--png", "a.png", "s.keys"}, "läuft kein Skript"},
        Refused{{"--png", "", "s.keys"}, "braucht einen Pfad"}, Refused{{"--png"}, "braucht einen Pfad"}}) {
    const auto r = parse(c.arguments);
    ASSERT_TRUE(r.error) << c.messagePart;
    EXPECT_NE(r.error->find(c.messagePart), std::string::npos) << *r.error;
  }
}

}  // namespace
}  // namespace zpa::replay
