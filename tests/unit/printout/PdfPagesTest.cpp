/*
 * Feeds printer byte streams through DotMatrixPrinter into PdfPages and checks the resulting PDF
 * mostly by reading it back with the poppler tools, not by comparing bytes. The printer turns
 * control codes and characters into sheets, and PdfPages writes them to a ByteOutput, here a
 * buffer in memory that can be told to refuse data. A document is complete only after finish(),
 * which also reports whether a write failed on the way; abandon() ends it without completing it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Poppler.h"
#include "TestHost.h"
#include "host/printout/PdfPages.h"

namespace zpa {
namespace {

using namespace std::string_view_literals;

// The span borrows the storage of the text, so it must not outlive it. The length comes from the
// view, so NUL bytes inside the text are kept.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct MemoryOutput : ByteOutput {
  bool write(std::span<const std::uint8_t> bytes) override {
    // The check comes before the append, so a refused write leaves the buffer as it was and the
    // limit is never exceeded. With failAfter 100 and 90 bytes held, 10 more are taken but 11 are
    // refused. A negative limit means none.
    if (failAfter >= 0 && static_cast<long>(data.size() + bytes.size()) > failAfter) return false;
    data.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  }
  std::string data;
  long failAfter = -1;
};

// Lays the bytes out and draws the sheets, the last one ejected as the printer's FF key would.
std::string pdfOf(std::string_view bytes, Paper paper = Paper::A4, int maxPages = 100) {
  MemoryOutput out;
  PdfPages pdf(paper, out, "zPA test", maxPages);
  DotMatrixPrinter printer(paper);
  printer.feed(bytesOf(bytes), pdf);
  // Needed for text without a final form feed, and before finish(), which closes the document.
  // After a final form feed it adds no blank sheet: three pages ended by three form feeds stay
  // three.
  printer.ejectPrinted(pdf);
  // EXPECT and not ASSERT, because gtest's fatal assertions can only be used in functions
  // returning void.
  EXPECT_TRUE(pdf.finish());
  return out.data;
}

TEST(PdfPages, TextReadsBackInItsColumns) {
  // The literal is split after \xe1 because a hex escape takes in all hex digits that follow, and
  // the e of the word would become part of it.
  const std::string letter =
      "Firma\r\n"
      "Hans M\x81ller\r\n"
      "\r\n"
      "          Betrag:      12.50 DM\r\n"
      "\t\tStra\xe1"
      "e\r\n\x0c";
  const std::string text = pdftotext(pdfOf(letter));
  const auto lines = linesOf(text);
  ASSERT_GE(lines.size(), 5u) << text;
  EXPECT_EQ(lines[0], " Firma");
  EXPECT_EQ(lines[1], " Hans Müller");
  EXPECT_EQ(lines[2], "");
  // Ten printed blanks read back as eleven because the first printer column lies one in from the
  // edge. In the next line two tabs reach column 16, which gives 17 blanks.
  EXPECT_EQ(lines[3], "           Betrag:      12.50 DM");
  EXPECT_EQ(lines[4], "                 Straße");
}

TEST(PdfPages, GermanSetAndBoxDrawingAreText) {
  // After ESC R 2 the codes of {, ~ and @ print as ä, ß and §, while the box drawing bytes above
  // 0x7F keep their meaning.
  const std::string text =
      pdftotext(pdfOf("\x1bR\x02"
                      "Gr{~e @ 1\r\n\xc9\xcd\xcd\xbb\r\n\xc8\xcd\xcd\xbc\r\n"));
  EXPECT_NE(text.find("Gräße § 1"), std::string::npos) << text;
  EXPECT_NE(text.find("╔══╗"), std::string::npos) << text;
  EXPECT_NE(text.find("╚══╝"), std::string::npos) << text;
}

TEST(PdfPages, FacesAreRealFonts) {
  const std::string fonts =
      pdffonts(pdfOf("plain \x1b"
                     "Ebold\x1b"
                     "F \x1b"
                     "4italic\x1b"
                     "5 \x1bGstrike\r\n"));
  // The trailing blank ends the font name, so DejaVuSansMono-BoldOblique does not pass for the
  // bold face, nor a styled face for the plain one below.
  EXPECT_NE(fonts.find("DejaVuSansMono-Bold "), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("DejaVuSansMono-Oblique"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("DejaVuSansMono "), std::string::npos) << fonts;
}

TEST(PdfPages, PageCountAndPaperSize) {
  const std::string a4 = pdfinfo(pdfOf("one\x0ctwo\x0cthree\x0c"));
  EXPECT_NE(a4.find("Pages:           3"), std::string::npos) << a4;
  EXPECT_NE(a4.find("(A4)"), std::string::npos) << a4;
  EXPECT_NE(a4.find("Title:           zPA test"), std::string::npos) << a4;
  const std::string letter = pdfinfo(pdfOf("one\x0c", Paper::LETTER));
  EXPECT_NE(letter.find("612 x 792 pts (letter)"), std::string::npos) << letter;
}

TEST(PdfPages, CappedDocumentEndsWithANote) {
  // Ten form feeds make ten sheets even though they are blank. Three are kept and the other seven
  // are counted in a note on a page of its own, hence four pages.
  const std::string pdf = pdfOf(std::string(10, '\x0c'), Paper::A4, 3);
  const std::string info = pdfinfo(pdf);
  EXPECT_NE(info.find("Pages:           4"), std::string::npos) << info;
  const std::string text = pdftotext(pdf);
  EXPECT_NE(text.find(PdfPages::leftOutNote(3, 7)), std::string::npos) << text;
}

TEST(PdfPages, FailedWriteIsReported) {
  MemoryOutput out;
  out.failAfter = 100;
  PdfPages pdf(Paper::A4, out, "zPA", 10);
  DotMatrixPrinter printer;
  printer.feed(bytesOf("Text\x0c"), pdf);
  // feed() returns nothing that is checked here; the refused write shows up in finish() and stays
  // visible in failed().
  EXPECT_FALSE(pdf.finish());
  EXPECT_TRUE(pdf.failed());
  EXPECT_LE(out.data.size(), 100u);
}

TEST(PdfPages, AbandonedDocumentWritesNoMore) {
  MemoryOutput out;
  {
    PdfPages pdf(Paper::A4, out, "zPA", 10);
    DotMatrixPrinter printer;
    printer.feed(bytesOf("Text\x0c"), pdf);
    pdf.abandon();
    const auto size = out.data.size();
    printer.feed(bytesOf("More\x0c"), pdf);
    EXPECT_EQ(out.data.size(), size);
  }
  EXPECT_EQ(out.data.find("%%EOF"), std::string::npos);
}

TEST(PdfPages, AnyBytesMakeAReadableDocument) {
  // Random bytes, many of them ESC sequences: the document is complete and poppler reads it.
  std::mt19937 random(1224);
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    if (i % 4 == 0) bytes += '\x1b';
    bytes += static_cast<char>(random() & 0xFF);
  }
  const std::string info = pdfinfo(pdfOf(bytes));
  EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
  EXPECT_EQ(info.find("Error"), std::string::npos) << info;
}

TEST(PdfPages, PictureOfALetterForAPersonToLookAt) {
  // Kept in the build directory (tests/unit/printout/artefacts/), not compared.
  std::string letter = "\x1b@\x1bR\x02";
  letter +=
      "\x1b"
      "E"
      "Musterfirma GmbH\x1b"
      "F\r\n";
  letter += "Hauptstra~e 1, 12345 Musterstadt\r\n\r\n";
  // The sv suffix keeps the length of the literal; appended as a plain C string it would end at
  // the \x00 that switches underlining off.
  letter +=
      "\x1b-\x01"
      "Rechnung Nr. 4711\x1b-\x00\r\n\r\n"sv;
  letter += "\xc9\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcb\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbb\r\n";
  letter += "\xba Artikel  \xba  Preis \xba\r\n";
  letter += "\xcc\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xce\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xb9\r\n";
  letter += "\xba Schraube \xba   0.12 \xba\r\n";
  letter += "\xc8\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xca\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbc\r\n\r\n";
  letter +=
      "\x1b"
      "4Mit freundlichen Gr}~en\x1b"
      "5\r\n";
  letter +=
      "\x0e"
      "Breit\x14 \x0f"
      "schmal (17 cpi)\x12 \x1bM"
      "Elite\x1bP x\x1bS\x00"
      "2\x1bT\r\n\x0c"sv;
  const std::string pdf = pdfOf(letter);
  const std::filesystem::path folder = ZPA_ARTEFACTS_DIR;
  std::filesystem::create_directories(folder);
  // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
  // closed before pdftoppm opens it.
  std::ofstream(folder / "letter.pdf", std::ios::binary) << pdf;
  const std::string command = "pdftoppm -r 100 -png -singlefile '" + (folder / "letter.pdf").string() +
                              "' '" + (folder / "letter").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_GT(std::filesystem::file_size(folder / "letter.png"), 1000u);
}

}  // namespace
}  // namespace zpa
