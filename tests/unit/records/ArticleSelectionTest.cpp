/*
 * Runs the article selection on scripted keys and checks what it writes into a text, what its
 * window shows and which file and record it remembers. A test writes a 256-byte record file,
 * select() supplies the keys and runs the dialog, and the resulting text lines are compared with
 * those built by articleLine(). Without an Esc the run counts as not returned, which lets a test
 * look at the screen in the middle of the dialog. The text, its cursor line and the remembered
 * positions live in the fixture, so they carry over from one select() to the next within a test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "DialogFixture.h"
#include "RecordBytes.h"
#include "platform/DosError.h"
#include "records/ArticleSelection.h"

namespace zpa::test {
namespace {

struct Article {
  std::string number;
  std::string description;
  std::string price;
};

// A 256-byte article record: number, description and unit price in their
// fields, the rest blank.
std::string articleRecord(const Article& a) {
  // Starting from blanks keeps the fields that are never put, and the bytes between them, blank as
  // in a stored record.
  std::string r(static_cast<std::size_t>(ArticleRecord::LENGTH), ' ');
  const auto put = [&r](int field, std::string_view utf8) {
    const FieldLayout f = ArticleRecord::FIELDS[static_cast<std::size_t>(field)];
    // The text must be converted before it is padded: "Umschläge" has 10 bytes in UTF-8 but 9 in
    // code page 437. Padded first, the field would come out one byte short and pull the fields
    // behind it forward.
    r.replace(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width),
              padTo(cp437(utf8), static_cast<std::size_t>(f.width)));
  };
  put(ArticleRecord::NUMBER, a.number);
  put(ArticleRecord::DESCRIPTION, a.description);
  put(ArticleRecord::UNIT_PRICE, a.price);
  return r;
}

std::string articleFile(const std::vector<Article>& articles) {
  // The header holds the number of the last record. Record 1 is the header and record 2 the
  // standard record, so three articles give " 5" and are records 3 to 5.
  std::string bytes = padTo(" " + std::to_string(articles.size() + 2), 256) + std::string(256, ' ');
  for (const Article& a : articles) bytes += articleRecord(a);
  return bytes;
}

const std::vector<Article> THREE = {
    {"10001", "Briefpapier", "12.50"}, {"10002", "Umschläge", "6.90"}, {"10003", "Ordner", "3.20"}};

// The article selection over a text of 68 lines of dots; the cursor's line
// moves down one line per lineDown, as the editor's does.
class ArticleSelectionTest : public DialogTest {
 protected:
  // Members are initialised in this order, so current must stand before records, and both before
  // selection, whose contexts take them.
  CurrentRecordFiles current;
  RecordScreen records{RecordScreenContext{rig.core.context(), current}};
  std::vector<std::string> lines = std::vector<std::string>(68, std::string(80, '.'));
  // Index into lines, from 0; the second callback below holds it at 67, the last line.
  int cursorLine = 0;
  ArticleSelection selection{ArticleSelectionContext{
      rig.core.context(), records, current,
      TextCursor{[this](int column, std::string_view text) {
                   for (std::size_t i = 0; i < text.size(); ++i) {
                     const int c = column + static_cast<int>(i);
                     // Columns count from 1. A failed assertion returns from this lambda, so
                     // nothing is stored behind the 80 bytes of the line.
                     ASSERT_LE(c, 80) << "written past column 80";
                     lines[static_cast<std::size_t>(cursorLine)][static_cast<std::size_t>(c - 1)] = text[i];
                   }
                 },
                 [this] { cursorLine = std::min(cursorLine + 1, 67); }}}};

  void SetUp() override {
    // These names apply as long as no other file has been chosen in current.
    rig.configuration.standardAddressFile = "KUNDEN.ADR";
    rig.configuration.standardArticleFile = "ARTIKEL.ART";
    rig.configuration.standardTextBlockFile = "BAUSTEIN.TBS";
  }
  // Runs the selection on the keys; true when it was left with Esc.
  bool select(std::string_view keys) {
    press(keys);
    return returns([&] { selection.selectArticles(); });
  }
  // The description shown in the window.
  std::string shownDescription() { return trimmed(text(18, 20, 57)); }
  // The lines hold code page 437 bytes; converting them makes them comparable with articleLine(),
  // which ends in the same conversion.
  std::string line(int k) { return toUtf8(lines[static_cast<std::size_t>(k)]); }
};

// A text line of dots with the article's five parts in their columns.
std::string articleLine(std::string_view quantity, const Article& a, std::string_view price,
                        std::string_view total) {
  // Cells no part covers keep their dots, so a comparison also shows that the gaps, such as
  // columns 49, 58, 59 and 68, were left alone.
  std::string l(80, '.');
  const auto put = [&l](int column, std::string_view text) {
    l.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  };
  put(6, quantity);
  put(11, padTo(cp437(a.description), 38));
  put(50, padTo(a.number, 8));
  put(60, price);
  put(69, total);
  return toUtf8(l);
}

// The sign counts towards the width: -99999.99 fills the nine cells of ######.## exactly. A number
// that does not fit is printed whole behind a %, wider than its pattern, so -999999 in #####.##
// gives %-999999.00.
TEST(FormatPattern, RoundsAlignsAndSignsAsThePicturesSay) {
  struct Case {
    double value;
    const char* pattern;
    const char* text;
  };
  // Halves go by the decimal value: 3 * 12.345 is 37.035 on paper and must give 37.04, though its
  // binary value lies just below.
  const std::vector<Case> cases = {
      {3, "###", "  3"},
      {-5, "###", " -5"},
      {999, "###", "999"},
      {12.5, "#####.##", "   12.50"},
      {0.5, "#####.##", "    0.50"},
      {37.5, "######.##", "    37.50"},
      {-100, "######.##", "  -100.00"},
      {999999, "######.##", "999999.00"},
      {-99999.99, "######.##", "-99999.99"},
      {3 * 12.345, "######.##", "    37.04"},  // 37.0349999... in binary
      {0.005, "#####.##", "    0.01"},
      {0.004, "#####.##", "    0.00"},
      {-0.001, "######.##", "     0.00"},  // a rounded zero has no sign
      {1234567, "######.##", "%1234567.00"},
      {-999999, "#####.##", "%-999999.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatPattern(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST_F(ArticleSelectionTest, AQuantityWritesTheArticleLineAndOffersTheNextArticle) {
  struct Case {
    const char* quantity;
    Article article;
    const char* quantityCells;
    const char* priceCells;
    const char* totalCells;
  };
  // The total is quantity times price, for example -5 * 20.00 = -100.00. The third case, 100 *
  // 9999.99 = 999999.00, fills the nine cells of the total without a blank.
  const std::vector<Case> cases = {
      {"3", {"10001", "Briefpapier", "12.50"}, "  3", "   12.50", "    37.50"},
      {"-5", {"A-7", "Miete", "20.00"}, " -5", "   20.00", "  -100.00"},
      {"100", {"99", "Drucker", "9999.99"}, "100", " 9999.99", "999999.00"},
      {"2", {"7", "Stifte", "-1.25"}, "  2", "   -1.25", "    -2.50"},
  };
  for (const Case& c : cases) {
    dir.write("ARTIKEL.ART", articleFile({c.article, {"2", "Zweiter", "1.00"}}));
    // The Esc of the case before left the position on the second article; without this reset the
    // next case would begin there.
    current.position(RecordKind::ARTICLE) = 0;
    lines.assign(68, std::string(80, '.'));
    // Starting below the first line shows that the article goes to the cursor's line.
    cursorLine = 4;
    EXPECT_TRUE(select(std::string(c.quantity) + "<Enter><Esc>")) << c.quantity;
    EXPECT_EQ(line(4), articleLine(c.quantityCells, c.article, c.priceCells, c.totalCells)) << c.quantity;
    EXPECT_EQ(cursorLine, 5) << c.quantity;
    EXPECT_EQ(line(5), std::string(80, '.')) << c.quantity;
    EXPECT_EQ(shownDescription(), "Zweiter") << c.quantity;
  }
}

TEST_F(ArticleSelectionTest, TheWindowShowsItsFrameLegendAndPrompt) {
  dir.write("ARTIKEL.ART", articleFile(THREE));
  EXPECT_FALSE(select(""));
  EXPECT_EQ(
      text(13, 1, 80), "╔" + std::string() + [] {
        // The border is 80 cells wide: 45 and 32 bars with three corner pieces. The middle piece
        // falls on column 47, where the box with the file name begins.
        std::string s;
        for (int i = 0; i < 45; ++i) s += "═";
        s += "╦";
        for (int i = 0; i < 32; ++i) s += "═";
        return s + "╗";
      }());
  EXPECT_EQ(trimmed(text(14, 47, 80)), "║   Artikeldatei : ARTIKEL.ART   ║");
  EXPECT_EQ(trimmed(text(23, 1, 80)), "Übernahme in den Text durch Eingabe einer Menge.");
  EXPECT_EQ(trimmed(text(24, 1, 80)), " F 9  vorwärts   F 7  rückwärts  F 5  Datei");
  EXPECT_EQ(text(18, 11, 18), "10001   ");
  EXPECT_EQ(shownDescription(), "Briefpapier");
  EXPECT_EQ(text(18, 60, 67), "12.50   ");
  // The cursor waits in the first of the three quantity cells, columns 7 to 9, left of the article
  // number.
  EXPECT_EQ(console().cursorRow(), 18);
  EXPECT_EQ(console().cursorColumn(), 7);
}

TEST_F(ArticleSelectionTest, ATotalOutOfRangeIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* quantity;
    const char* price;
  };
  // The total has nine cells. 100 * 10000.00 = 1000000.00 needs ten, and so does -99 * 1010.11 =
  // -100000.89, because of its sign.
  for (const Case& c : {Case{"999", "99999.99"}, Case{"100", "10000.00"}, Case{"-99", "1010.11"}}) {
    dir.write("ARTIKEL.ART", articleFile({{"1", "Teuer", c.price}, {"2", "Zweiter", "1.00"}}));
    current.position(RecordKind::ARTICLE) = 0;
    lines.assign(68, std::string(80, '.'));
    cursorLine = 0;
    EXPECT_FALSE(select(std::string(c.quantity) + "<Enter>")) << c.quantity;
    EXPECT_EQ(messageLine(), "Das Ergebnis ist zu groß.") << c.quantity;
    EXPECT_EQ(line(0), std::string(80, '.')) << c.quantity;
    EXPECT_EQ(cursorLine, 0) << c.quantity;
    EXPECT_EQ(shownDescription(), "Teuer") << c.quantity;
    EXPECT_EQ(text(18, 7, 9), "   ") << c.quantity;  // the field is offered again, empty
  }
}

TEST_F(ArticleSelectionTest, AnEmptyOrZeroQuantityOnlyMovesToTheNextArticle) {
  dir.write("ARTIKEL.ART", articleFile(THREE));
  // The empty Enter steps from the first article to the second, and the 0 ended with Tab from
  // there to the third.
  EXPECT_FALSE(select("<Enter>0<Tab>"));
  EXPECT_EQ(shownDescription(), "Ordner");
  EXPECT_EQ(lines, std::vector<std::string>(68, std::string(80, '.')));
  EXPECT_EQ(cursorLine, 0);
}

// Each run below starts afresh on the first article: only Esc remembers a position.
TEST_F(ArticleSelectionTest, OnlyTheBrowsingKeysOfTheMaintenanceScreenWork) {
  const std::string bytes = articleFile(THREE);
  dir.write("ARTIKEL.ART", bytes);
  // F6 would delete, F8 change, F3 edit the standard values, F4 add a record.
  EXPECT_FALSE(select("<F9><F6><F8><F3><F4><F1><F2><Up><Home><PgDn><End><S-Tab>"));
  // Only the leading F9 took effect: one step, from the first article to the second.
  EXPECT_EQ(shownDescription(), "Umschläge");
  EXPECT_EQ(messageLine(), "");
  EXPECT_EQ(trimmed(text(23, 1, 80)), "Übernahme in den Text durch Eingabe einer Menge.");
  EXPECT_EQ(dir.read("ARTIKEL.ART"), bytes);
  EXPECT_FALSE(select("<F9><F9>"));
  EXPECT_EQ(shownDescription(), "Ordner");
  // The message comes on arriving at the last article; two steps from the first of three lead
  // exactly there.
  EXPECT_EQ(messageLine(), "Dies ist der letzte Datensatz.");
  EXPECT_FALSE(select("<F7>"));
  EXPECT_EQ(shownDescription(), "Briefpapier");
  EXPECT_EQ(messageLine(), "Dies ist der erste Datensatz.");
  EXPECT_TRUE(select("<Esc>"));
  EXPECT_EQ(dir.read("ARTIKEL.ART"), bytes);
  EXPECT_EQ(lines, std::vector<std::string>(68, std::string(80, '.')));
}

TEST_F(ArticleSelectionTest, SearchFindsTheArticleToTake) {
  dir.write("ARTIKEL.ART", articleFile(THREE));
  // The search must leave Ordner as the article offered, so that the 2 counts as its quantity: 2 *
  // 3.20 = 6.40.
  EXPECT_TRUE(select("<F10>Ordner<Enter>n<Enter>2<Enter><Esc>"));
  EXPECT_EQ(line(0), articleLine("  2", THREE[2], "    3.20", "     6.40"));
}

TEST_F(ArticleSelectionTest, AnotherFileChosenWithF5StaysTheCurrentArticleFile) {
  dir.write("ARTIKEL.ART", articleFile(THREE));
  const Article stock = {"L-1", "Lagerware", "2.00"};
  dir.write("LAGER.ART", articleFile({stock}));
  EXPECT_TRUE(select("<F5>LAGER<Enter>4<Enter><Esc>"));
  EXPECT_EQ(line(0), articleLine("  4", stock, "    2.00", "     8.00"));
  EXPECT_EQ(current.fileName(RecordKind::ARTICLE), "LAGER.ART");
  // Record 3 is the first and only article of the new file. As there is no next one, taking it did
  // not move the position.
  EXPECT_EQ(current.position(RecordKind::ARTICLE), 3);
  // A new run has to open the remembered file and not fall back to the standard one.
  EXPECT_FALSE(select(""));
  EXPECT_EQ(trimmed(text(14, 66, 78)), "LAGER.ART");
  EXPECT_EQ(shownDescription(), "Lagerware");
}

TEST_F(ArticleSelectionTest, OnTheLastArticleItIsOfferedAgain) {
  dir.write("ARTIKEL.ART", articleFile({THREE[0]}));
  EXPECT_FALSE(select("1<Enter>"));
  EXPECT_EQ(messageLine(), "Dies ist der letzte Datensatz.");
  EXPECT_EQ(shownDescription(), "Briefpapier");
  EXPECT_TRUE(select("2<Enter><Esc>"));
  EXPECT_EQ(line(0), articleLine("  1", THREE[0], "   12.50", "    12.50"));
  EXPECT_EQ(line(1), articleLine("  2", THREE[0], "   12.50", "    25.00"));
  EXPECT_EQ(cursorLine, 2);
}

TEST_F(ArticleSelectionTest, EscClosesTheFileAndRemembersTheArticleOffered) {
  for (const char* name : {"START.ZPA", "MEM.ZPA"}) {
    const char* pages = std::getenv("ZPA_PAGES_DIR");
    // The check must come before the path is built, since a path cannot be made from a null
    // pointer.
    ASSERT_NE(pages, nullptr) << "ZPA_PAGES_DIR must name the compiled screens (ctest sets it)";
    std::filesystem::copy_file(std::filesystem::path(pages) / name, dir.path / name);
    ASSERT_EQ(rig.pages.loadImageFile(name), dos::OK);
  }
  dir.write("ARTIKEL.ART", articleFile(THREE));
  EXPECT_TRUE(select("1<Enter><Esc>"));
  EXPECT_FALSE(records.file.isOpen());
  // The same records object runs the maintenance screen below, so the selection has to reset its
  // mode on leaving.
  EXPECT_EQ(records.pickMode, 0);
  EXPECT_EQ(current.fileName(RecordKind::ARTICLE), "ARTIKEL.ART");
  // Record 3 was taken and record 4 is the one offered when Esc came; the offered one is
  // remembered.
  EXPECT_EQ(current.position(RecordKind::ARTICLE), 4);
  // The header was written back as it was.
  EXPECT_EQ(dir.read("ARTIKEL.ART"), articleFile(THREE));

  // Supplied beforehand, this Esc makes maintainRecords() return after it has shown its first
  // record.
  press("<Esc>");
  EXPECT_TRUE(returns([&] { records.maintainRecords(RecordKind::ARTICLE); }));
  EXPECT_EQ(trimmed(text(6, 28, 65)), "Umschläge");
  // And the next selection starts there too.
  EXPECT_FALSE(select(""));
  EXPECT_EQ(shownDescription(), "Umschläge");
}

TEST_F(ArticleSelectionTest, AnEmptyFileShowsNoArticleAndTakesNoQuantity) {
  // With no articles the file still has its header, " 2", and the blank standard record.
  dir.write("ARTIKEL.ART", articleFile({}));
  EXPECT_FALSE(select(""));
  EXPECT_EQ(messageLine(), "Diese Datei ist noch (oder wieder) jungfräulich.");
  EXPECT_FALSE(select("5<Enter>"));
  EXPECT_EQ(messageLine(), "Mir liegt kein  Datensatz vor.");
  EXPECT_TRUE(select("<Esc>"));
  EXPECT_EQ(lines, std::vector<std::string>(68, std::string(80, '.')));
  EXPECT_EQ(cursorLine, 0);
}

}  // namespace
}  // namespace zpa::test
