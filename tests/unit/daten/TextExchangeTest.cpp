// Texts out and in: zPA's own character table (§ stays §), CR LF and the end
// byte, the ruler line, and what does not fit reported.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "DatenFixture.h"
#include "codepage/Cp437.h"
#include "daten/StandIn.h"

namespace zpa::daten::test {
namespace {

// 80 columns of byte 249, the small dot of code page 437, with brackets at indexes 4 and 78 and a
// T at index 10. The bytes are those of the program's own file; a test that needs the ruler as
// UTF-8 input passes it through toUtf8.
std::string ruler() {
  std::string r(80, static_cast<char>(249));
  r[4] = '[';
  r[78] = ']';
  r[10] = 'T';
  return r;
}

// A text as the program saves it: ruler, lines without trailing blanks, CR LF, 1Ah.
std::string programText(std::initializer_list<std::string_view> lines) {
  std::string bytes = ruler() + "\r\n";
  // The lines are written in the tests as UTF-8 and turned into code page 437 here, so the
  // expected file has one byte for each character shown.
  for (auto line : lines) bytes += cp437(line) + "\r\n";
  return bytes + "\x1a";
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class TextExchange : public DatenTest {};

// The smiley and the heart are bytes below 32 in code page 437, and § is byte 0x15. A converter
// that took these for control characters would lose them. The last line fills the 80 columns
// exactly and must be neither cut nor reported.
TEST_F(TextExchange, AProgramTextComesBackByteForByteAndParagraphSignsStay) {
  const std::string text =
      programText({"Sehr geehrter Herr Müller,", "", "gemäß § 5 schulden Sie uns 12,50 DM.", "Grüße ☺ ♥ ∙∙∙",
                   std::string(80, 'x')});
  write("BRIEF.TXT", text);
  ASSERT_EQ(run({"text", "export", file("BRIEF.TXT"), "-o", file("brief-utf8.txt")}), 0) << err.str();
  const std::string utf8 = read("brief-utf8.txt");
  // The dot takes three bytes in UTF-8, so this also shows that the export begins with the ruler
  // and has no byte order mark.
  EXPECT_EQ(utf8.substr(0, 3), "∙");
  EXPECT_NE(utf8.find("\nSehr geehrter Herr Müller,\n\ngemäß § 5 schulden"), std::string::npos) << utf8;
  // The UTF-8 side has bare LF line ends and no end byte; the import has to put CR LF and 1Ah back
  // for the files to be equal below.
  EXPECT_EQ(utf8.find('\r'), std::string::npos);
  EXPECT_EQ(utf8.find('\x1a'), std::string::npos);
  ASSERT_EQ(run({"text", "import", file("brief-utf8.txt"), file("NEU.TXT")}), 0) << err.str();
  EXPECT_EQ(read("NEU.TXT"), text);
  EXPECT_EQ(err.str(), "");
}

// The option works in both directions: on export the ruler is not written, on import a first line
// that is a ruler is passed over.
TEST_F(TextExchange, TheRulerLineIsKeptOrDropped) {
  write("B.TXT", programText({"Zeile"}));
  ASSERT_EQ(run({"text", "export", file("B.TXT"), "--no-ruler", "-o", file("b-utf8.txt")}), 0);
  EXPECT_EQ(read("b-utf8.txt"), "Zeile\n");
  write("r.txt", toUtf8(ruler()) + "\nText\n");
  ASSERT_EQ(run({"text", "import", file("r.txt"), file("OHNE.TXT"), "--no-ruler"}), 0);
  EXPECT_EQ(read("OHNE.TXT"), "Text\r\n\x1a");
  // A text without a ruler stays one: zPA then loads it with its default ruler.
  write("plain.txt", "Liebe Anna, hallo\n");
  ASSERT_EQ(run({"text", "import", file("plain.txt"), file("P.TXT")}), 0);
  EXPECT_EQ(read("P.TXT"), "Liebe Anna, hallo\r\n\x1a");
}

// The tab runs to the next multiple of eight: after "a" in column 1 it becomes seven blanks and
// "b" stands in column 9. The blank line in the middle is kept, since just the ones at the end
// count for nothing. The byte order mark must not become text either.
TEST_F(TextExchange, ImportReadsLinuxTextsAndWhatIconvMade) {
  // CR LF or LF, trailing blanks and blank lines at the end dropped, tabs to
  // blanks; U+0015 is what iconv -f CP437 makes of the byte zPA shows as §.
  write("in.txt",
        "\xEF\xBB\xBF"
        "a\tb  \r\n\r\nPara\x15graph\n\n\n");
  ASSERT_EQ(run({"text", "import", file("in.txt"), file("N.TXT")}), 0) << err.str();
  EXPECT_EQ(read("N.TXT"), "a       b\r\n\r\nPara\x15graph\r\n\x1a");
  EXPECT_NE(err.str().find("Zeile 1: Tabulatoren durch Leerzeichen ersetzt"), std::string::npos) << err.str();
}

TEST_F(TextExchange, WhatATextCannotHoldIsReported) {
  // 85 times a and "bcde" make 89 characters; 80 fit, and the nine left over are the "aaaaabcde"
  // of the report. The loop numbers its lines from 3, so that the text of a line names its place
  // in the file.
  std::string in = std::string(85, 'a') + "bcde\n€\n";
  for (int i = 3; i <= 70; ++i) in += "Zeile " + std::to_string(i) + "\n";
  in += "\n\n";
  write("in.txt", in);
  ASSERT_EQ(run({"text", "import", file("in.txt"), file("N.TXT")}), 0) << err.str();
  const std::string e = err.str();
  EXPECT_NE(e.find("Zeile 1 hat mehr als 80 Zeichen; es fehlt „aaaaabcde“"), std::string::npos) << e;
  EXPECT_NE(e.find("Zeile 2, Spalte 1: „€“ (U+20AC) gibt es in Codepage 437 nicht; ersetzt durch „EUR“"),
            std::string::npos)
      << e;
  // The range ends at 70 although two blank lines follow: those are dropped before the lines are
  // counted.
  EXPECT_NE(e.find("Zeile 69 bis 70: ein Text hat höchstens 68 Zeilen; was dort steht, fehlt in"),
            std::string::npos)
      << e;
  const std::string bytes = read("N.TXT");
  EXPECT_EQ(bytes.substr(0, 82), std::string(80, 'a') + "\r\n");
  EXPECT_NE(bytes.find("Zeile 68\r\n\x1a"), std::string::npos);
  EXPECT_EQ(bytes.find("Zeile 69"), std::string::npos);
}

TEST_F(TextExchange, DecomposedLettersAreTheLettersOfCodePage437) {
  // A letter followed by a combining mark, as macOS writes "ü": one letter.
  const struct {
    char32_t base;
    char32_t mark;
    const char* letter;
  } cases[] = {
      {U'a', 0x0308, "ä"}, {U'o', 0x0308, "ö"}, {U'u', 0x0308, "ü"}, {U'A', 0x0308, "Ä"}, {U'O', 0x0308, "Ö"},
      {U'U', 0x0308, "Ü"}, {U'e', 0x0301, "é"}, {U'E', 0x0301, "É"}, {U'e', 0x0300, "è"}, {U'e', 0x0302, "ê"},
      {U'e', 0x0308, "ë"}, {U'i', 0x0308, "ï"}, {U'i', 0x0302, "î"}, {U'i', 0x0300, "ì"}, {U'a', 0x0301, "á"},
      {U'i', 0x0301, "í"}, {U'o', 0x0301, "ó"}, {U'u', 0x0301, "ú"}, {U'a', 0x0300, "à"}, {U'a', 0x0302, "â"},
      {U'a', 0x030A, "å"}, {U'A', 0x030A, "Å"}, {U'c', 0x0327, "ç"}, {U'C', 0x0327, "Ç"}, {U'n', 0x0303, "ñ"},
      {U'N', 0x0303, "Ñ"}, {U'o', 0x0302, "ô"}, {U'o', 0x0300, "ò"}, {U'u', 0x0302, "û"}, {U'u', 0x0300, "ù"},
      {U'y', 0x0308, "ÿ"},
  };
  for (const auto& c : cases) {
    // The letter stands between x and y, so a mark drawn to the wrong neighbour, or a column too
    // many, would show in the bytes.
    const std::string decomposed = "x" + utf8(c.base) + utf8(c.mark) + "y\n";
    write("in.txt", decomposed);
    // N.TXT is still there from the pair before, hence --force.
    ASSERT_EQ(run({"text", "import", file("in.txt"), file("N.TXT"), "--force"}), 0) << c.letter;
    EXPECT_EQ(read("N.TXT"), cp437(std::string("x") + c.letter + "y") + "\r\n\x1a") << c.letter;
    EXPECT_EQ(err.str(), "") << c.letter;
  }
}

TEST_F(TextExchange, DecomposedLettersCountAsOneColumnInReports) {
  // "Gru" U+0308 "ße": five characters; the euro sign after them stands in column 6.
  // ń is no letter of code page 437: the plain n stands in for it, as for the
  // precomposed ń; a mark on a letter that has no such form keeps "?".
  write("in.txt",
        "Gru\xCC\x88\xC3\x9F"
        "e\xE2\x82\xAC\n"
        "n\xCC\x81 q\xCC\x88!\n");
  ASSERT_EQ(run({"text", "import", file("in.txt"), file("N.TXT")}), 0) << err.str();
  // The two marks end differently: ń shrinks to n, while q keeps its place and its mark becomes a
  // "?" behind it.
  EXPECT_EQ(read("N.TXT"), cp437("GrüßeEUR\r\nn q?!\r\n") + "\x1a");
  const std::string e = err.str();
  // A mark shares the column of its letter. In the second line ń is column 1, the blank 2 and q 3,
  // so the mark on q is reported in column 3, although its "?" is the fourth character written.
  for (const char* report : {
           "Zeile 1, Spalte 6: „€“ (U+20AC) gibt es in Codepage 437 nicht; ersetzt durch „EUR“",
           "Zeile 2, Spalte 1: „ń“ (U+006E U+0301) gibt es in Codepage 437 nicht; ersetzt durch „n“",
           "Zeile 2, Spalte 3: „\xCC\x88“ (U+0308) gibt es in Codepage 437 nicht; ersetzt durch „?“",
       }) {
    EXPECT_NE(e.find(report), std::string::npos) << "missing: " << report << "\nin:\n" << e;
  }
  // Nothing about the ü of the first line.
  EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 3) << e;
}

// The file is still read as code page 437 and the export succeeds; the suspicion is just reported.
// The bytes C3 BC of "ü" therefore come out as "├╝" and C3 9F of "ß" as "├ƒ".
TEST_F(TextExchange, ExportTellsAUtf8FileFromACodePage437One) {
  write("U.TXT", "Grüße\r\n");
  ASSERT_EQ(run({"text", "export", file("U.TXT"), "-o", file("u-utf8.txt")}), 0);
  EXPECT_NE(err.str().find("die Datei sieht nach UTF-8 aus, nicht nach Codepage 437"), std::string::npos)
      << err.str();
  EXPECT_EQ(read("u-utf8.txt"), "Gr├╝├ƒe\n");
  write("C.TXT", programText({"Grüße"}));
  ASSERT_EQ(run({"text", "export", file("C.TXT"), "-o", file("c-utf8.txt")}), 0);
  EXPECT_EQ(err.str(), "");
}

// CR LF is one line end, not two, or an empty line would follow "eins". "vier" has no line end of
// its own and gets one. What stands behind 1Ah does not belong to the text.
TEST_F(TextExchange, ExportStopsAtTheEndByteAndReadsEveryLineEnd) {
  write("A.TXT", "eins\r\nzwei\ndrei\rvier\x1aMüll danach");
  ASSERT_EQ(run({"text", "export", file("A.TXT"), "-o", file("a-utf8.txt")}), 0);
  EXPECT_EQ(read("a-utf8.txt"), "eins\nzwei\ndrei\nvier\n");
}

TEST_F(TextExchange, BadInputWritesNothing) {
  const struct {
    const char* name;
    std::string bytes;
    const char* report;
  } cases[] = {
      {"empty", "", "ist leer"},
      {"cp437", cp437("Grüße\r\n"), "Zeile 1, Spalte 3: das Byte 0x81 ist kein UTF-8"},
      {"utf-16", std::string("\xFF\xFEG\0r\0", 6), "UTF-16"},
  };
  for (const auto& c : cases) {
    write("in.txt", c.bytes);
    EXPECT_EQ(run({"text", "import", file("in.txt"), file("N.TXT")}), 1) << c.name;
    EXPECT_NE(err.str().find(c.report), std::string::npos) << c.name << ": " << err.str();
    // The whole directory is compared, so a temporary file left behind would fail the test as well
    // as a finished N.TXT.
    EXPECT_EQ(names(), std::vector<std::string>{"in.txt"}) << c.name;
  }
  write("E.TXT", "");
  EXPECT_EQ(run({"text", "export", file("E.TXT"), "-o", file("e-utf8.txt")}), 1);
  EXPECT_FALSE(exists("e-utf8.txt"));
}

// The names stand without file(), since a wrong command line has to be refused before any of these
// files matters. Each case must give exit code 2 together with its own message, which shows that
// the intended check caught it and not an earlier one.
TEST_F(TextExchange, TheCommandLineIsChecked) {
  const struct {
    std::initializer_list<std::string> arguments;
    const char* report;
  } cases[] = {
      {{}, "welcher Befehl?"},
      {{"export"}, "export braucht genau eine Eingabedatei"},
      {{"export", "K.CSV"}, "die Endung muss .ADR, .ART oder .TBS sein"},
      {{"import", "k.csv"}, "import braucht die Eingabedatei und die neue Datei"},
      {{"import", "k.csv", "A.ART", "--format", "vcard"},
       "vCard gibt es nur für den Export von Adressdateien"},
      {{"export", "A.ART", "--format", "vcard"}, "vCard gibt es nur für den Export von Adressdateien"},
      {{"export", "A.ADR", "--format", "xml"}, "--format kennt csv, tabelle und vcard"},
      {{"export", "A.ADR", "--bogus"}, "unbekannte Option „--bogus“"},
      {{"export", "A.ADR", "-o"}, "-o braucht einen Dateinamen"},
      {{"text", "export", "A.TXT", "--standard"}, "gelten nicht für Texte"},
      {{"export", "A.ADR", "--no-ruler"}, "--no-ruler gilt nur für Texte"},
      {{"text"}, "text braucht export oder import"},
      {{"drucken", "A.ADR"}, "unbekannter Befehl „drucken“"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.arguments), 2) << c.report;
    EXPECT_NE(err.str().find(c.report), std::string::npos) << c.report << ": " << err.str();
  }
  EXPECT_EQ(run({"--version"}), 0);
  // Compared as a whole, version number included, so this line has to change whenever the number
  // does.
  EXPECT_EQ(out.str(), "zpa-daten (zPA) 2.14\n");
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_NE(out.str().find("zpa-daten export DATEI.ADR"), std::string::npos);
}

// BAUSTEINE has nine characters, one more than the program opens. That is no error: the file is
// written, the exit code is 0, and the name is just remarked on.
TEST_F(TextExchange, ALongNameIsImportedWithAHint) {
  write("in.csv", "Name,Text\nA,B\n");
  EXPECT_EQ(run({"import", file("in.csv"), file("BAUSTEINE.TBS")}), 0);
  EXPECT_NE(err.str().find("Hinweis: zPA öffnet nur Namen aus höchstens acht Zeichen"), std::string::npos)
      << err.str();
  EXPECT_TRUE(exists("BAUSTEINE.TBS"));
}

}  // namespace
}  // namespace zpa::daten::test
