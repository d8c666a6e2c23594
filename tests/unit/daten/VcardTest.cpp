// vCards out and in: UIDs that stay, lines folded for every reader, country
// names both ways, the cards phones, Thunderbird and khard write read back
// with every change reported, and our own cards read back byte for byte.

#include <sstream>
#include <string>
#include <vector>

#include "DatenFixture.h"
#include "DemoFiles.h"
#include "base/Text.h"
#include "codepage/Cp437.h"
#include "daten/Commands.h"
#include "daten/Countries.h"
#include "daten/NameUuid.h"
#include "daten/RecordLayout.h"

namespace zpa::daten::test {
namespace {

// Counted from 0 among the twelve fields that addresses returns for a record; the telephone number
// is 9 and the second remark 11.
constexpr std::size_t BEMERKUNG_1_COLUMN = 10;

// The cards are read where they lie, outside the directory a test writes to. The macro is wrapped
// in a std::string so that + joins text instead of adding to a pointer.
std::string fixture(const std::string& name) {
  return std::string(ZPA_VCARD_FIXTURES) + "/" + name;
}

// The twelve fields of each data record of an address file, UTF-8.
std::vector<std::vector<std::string>> addresses(const std::string& bytes) {
  const RecordFormat& format = recordFormat(RecordKind::ADDRESS);
  const auto length = static_cast<std::size_t>(format.length);
  std::vector<std::vector<std::string>> out;
  // Reading starts behind the header and the standard record, at byte 512 for records of 256. A
  // rest shorter than a record is left out, so substr stays within the bytes.
  for (std::size_t at = 2 * length; at + length <= bytes.size(); at += length) {
    std::vector<std::string> fields;
    // Blanks are cut at the end alone: a field that begins with blanks shows them, and an empty
    // field becomes an empty string. Offsets and widths count bytes of code page 437, so the cut
    // comes before the change to UTF-8, where an umlaut takes two.
    for (const FieldInfo& field : format.fields)
      fields.push_back(toUtf8(withoutTrailingBlanks(
          bytes.substr(at + static_cast<std::size_t>(field.offset), static_cast<std::size_t>(field.width)))));
    out.push_back(fields);
  }
  return out;
}

std::vector<std::string> uids(const std::string& cards) {
  std::vector<std::string> out;
  // The six bytes skipped are CR LF and "UID:". A UID line has 4 + 45 = 49 bytes and so is not
  // folded, which lets this work on cards as they were written.
  for (std::size_t at = cards.find("\r\nUID:"); at != std::string::npos; at = cards.find("\r\nUID:", at + 1))
    out.push_back(cards.substr(at + 6, cards.find("\r\n", at + 6) - at - 6));
  return out;
}

// Folded lines joined again.
std::string unfolded(std::string cards) {
  // The search goes on at the same place and not one further, since after the three bytes are gone
  // the next fold may begin right there.
  for (std::size_t at = cards.find("\r\n "); at != std::string::npos; at = cards.find("\r\n ", at))
    cards.erase(at, 3);
  return cards;
}

// Fields left off at the end of the list stay blank, so a test can give just the first eight. The
// caller must keep to the widths: nothing is cut here, and a text too long would run on into the
// next field.
std::string addressRecord(const std::vector<std::string>& utf8Fields) {
  const RecordFormat& format = recordFormat(RecordKind::ADDRESS);
  std::string record(static_cast<std::size_t>(format.length), ' ');
  for (std::size_t i = 0; i < utf8Fields.size(); ++i) {
    // The length that counts is that of the converted bytes: "Müller" is seven bytes in UTF-8 and
    // six in the record. value() throws for a text code page 437 cannot hold, which ends the test
    // instead of writing a wrong record.
    const std::string bytes = fromUtf8(utf8Fields[i]).value();
    record.replace(static_cast<std::size_t>(format.fields[i].offset), bytes.size(), bytes);
  }
  return record;
}

std::string addressFile(const std::vector<std::vector<std::string>>& records) {
  // The header holds the number of records with itself and the standard record included, hence 2
  // more than the list has; three addresses give 5.
  std::string file = headerRecord(256, static_cast<std::int16_t>(2 + records.size())) + std::string(256, ' ');
  for (const auto& r : records) file += addressRecord(r);
  return file;
}

}  // namespace

// The first and the last byte of the digest are enough to catch a wrong order of bytes or words.
// In the UUID the third group begins with 5 for its version, and the fourth with 9, which carries
// the variant bits.
TEST(NameUuid, IsTheVersion5UuidOfItsName) {
  const Sha1Digest abc = sha1("abc");
  EXPECT_EQ(abc[0], 0xA9);
  EXPECT_EQ(abc[19], 0x9D);
  // 56 bytes: the padding needs a block of its own.
  EXPECT_EQ(sha1(std::string(56, 'a'))[0], 0xC2);
  // What Python's uuid.uuid5(uuid.NAMESPACE_URL, …) gives.
  EXPECT_EQ(nameUuid("6ba7b811-9dad-11d1-80b4-00c04fd430c8", "https://example.org"),
            "0d092af3-c9f8-531f-9cc3-9db40a0750ef");
}

// The way back has to give the very code it began with, so of the several spellings a country may
// be known by, the name returned for its code must be one that leads to it again.
TEST(Countries, CodesAndNamesGoBothWays) {
  for (const char* code : {"D", "A", "CH", "F", "I", "NL", "B", "L", "DK", "PL", "CZ", "FL", "GB", "US"}) {
    const auto name = countryName(code);
    // ASSERT, because the name is dereferenced in the next line.
    ASSERT_TRUE(name) << code;
    EXPECT_EQ(countryCode(*name).value_or("?"), code) << *name;
  }
  EXPECT_EQ(countryName("A").value_or(""), "Österreich");
  // Names are also known in other languages and in any case of letters, and "AUT" is accepted for
  // Austria, unlike the two-letter "DE" below.
  EXPECT_EQ(countryCode("germany").value_or(""), "D");
  EXPECT_EQ(countryCode("SUISSE").value_or(""), "CH");
  EXPECT_EQ(countryCode("AUT").value_or(""), "A");
  EXPECT_FALSE(countryName("XY"));
  // A code is never taken for a name: "DE" stays what it is.
  EXPECT_FALSE(countryCode("DE"));
  EXPECT_FALSE(countryCode("Atlantis"));
}

class VcardExchange : public DatenTest {
 protected:
  // Can be called several times in one test: the record file is written anew, and --force lets the
  // export replace the out.vcf of the call before. The standard record is not asked for, so the
  // cards match the data records one to one.
  std::string exported(const std::string& name, const std::string& bytes) {
    write(name, bytes);
    EXPECT_EQ(run({"export", file(name), "--format", "vcard", "-o", file("out.vcf"), "--force"}), 0)
        << err.str();
    return read("out.vcf");
  }
  // Out as vCards with the standard record and in again: the same bytes, and nothing to report.
  void expectRoundTrip(const std::string& name, const std::string& bytes) {
    write(name, bytes);
    // --standard is given both ways, so the standard record travels as well and the comparison
    // covers the whole file, with header and record count. If the export or the import fails,
    // ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(run({"export", file(name), "--standard", "--format", "vcard", "-o", file("rt.vcf")}), 0)
        << err.str();
    ASSERT_EQ(run({"import", file("rt.vcf"), file("BACK.ADR"), "--standard"}), 0) << err.str();
    EXPECT_EQ(read("BACK.ADR"), bytes) << name << "\n" << err.str();
    // Only what the record file itself lacks is said: nothing was changed on the way.
    std::istringstream reports(err.str());
    // Two kinds of line are let through: a required field that is empty, and a remark about the
    // postcode. Anything else, such as a shortened or replaced text, would mean that the way
    // through the cards changed something.
    for (std::string line; std::getline(reports, line);)
      EXPECT_TRUE(line.ends_with("das Feld ist leer, zPA verlangt es aber") ||
                  line.find("Postleitzahl") != std::string::npos)
          << name << ": " << line;
    // Neither call above uses --force, so both files are removed for the next round trip in the
    // same test.
    std::filesystem::remove(path("rt.vcf"));
    std::filesystem::remove(path("BACK.ADR"));
  }
};

// The UID has to hang on the name of the file and the name of the person, not on the position of
// the record or its address; otherwise an address book that reads the export again would hold
// everybody twice.
TEST_F(VcardExchange, EveryCardHasAUidThatStaysWithItsRecord) {
  const std::vector<std::string> max = {"Herrn", "Max", "Mustermann", "", "Weg 1", "D", "4711", "Stadt"};
  const std::vector<std::string> erika = {"Frau", "Erika", "Beispiel", "", "Platz 3", "D", "5432", "Dorf"};
  const std::vector<std::string> erika2 = {"Frau", "Erika", "Beispiel", "", "Allee 9", "A", "1234", "Wien"};
  const auto first = uids(exported("KUNDEN.ADR", addressFile({max, erika, erika2})));
  ASSERT_EQ(first.size(), 3u);
  EXPECT_TRUE(first[0].starts_with("urn:uuid:")) << first[0];
  // "urn:uuid:" has 9 characters and a UUID in its written form 36.
  EXPECT_EQ(first[0].size(), 9u + 36u);
  EXPECT_NE(first[1], first[2]);  // two records of one name, told apart
  // Again, and after the record before it was deleted and Max moved: the same UIDs.
  EXPECT_EQ(uids(exported("KUNDEN.ADR", addressFile({max, erika, erika2}))), first);
  std::vector<std::string> moved = max;
  // The list for Max ends after eight fields; it is filled up to twelve before the telephone
  // number at index 9 is set.
  moved.resize(12);
  moved[4] = "Neue Straße 5";
  moved[9] = "0171 1";
  // Max now stands last with a new street and number, and the two Erikas have each moved up by
  // one. The comparisons below are therefore crosswise: the third UID with the former first, the
  // first with the former second.
  const auto later = uids(exported("KUNDEN.ADR", addressFile({erika, erika2, moved})));
  EXPECT_EQ(later[2], first[0]);
  EXPECT_EQ(later[0], first[1]);
  // zPA finds kunden.adr as KUNDEN.ADR: it is the same file.
  EXPECT_EQ(uids(exported("kunden.adr", addressFile({max}))).at(0), first[0]);
  // Another file, other cards.
  EXPECT_NE(uids(exported("LIEFER.ADR", addressFile({max}))).at(0), first[0]);
}

TEST_F(VcardExchange, LinesAreFoldedAt75OctetsNeverInsideACharacter) {
  // Umlauts throughout, so that a fold falls on a two-byte character at every offset.
  const std::vector<std::string> full = {"Herrn",
                                         "Jürgen-Hänsel",
                                         "Übermüller-Größe",
                                         "Büro für Öffentlichkeitsarbeit",
                                         "Äußere Süderstraße 12 Hinterh.",
                                         "CH",
                                         "8000",
                                         "Zürich-Höngg Überlandstr",
                                         "Sehr geehrter Herr Übermüller-Größe,",
                                         "0041/44 123 45",
                                         "ä;ö,ü\\ß äöü ÄÖÜ äöü ÄÖÜ äöü Äöü",
                                         "über Übersee; öfters, öfter ÄÖ"};
  const std::string cards = exported("LANG.ADR", addressFile({full}));
  std::size_t start = 0;
  // Walks over the physical lines as they were written, before any unfolding. The two bytes of CR
  // LF are skipped and do not count towards the 75, while the blank that opens a folded line does.
  for (std::size_t end = cards.find("\r\n"); end != std::string::npos; end = cards.find("\r\n", start)) {
    const std::string line = cards.substr(start, end - start);
    EXPECT_LE(line.size(), 75u) << line;
    // A line never begins with a continuation byte of a character.
    if (line.size() > 1 && line[0] == ' ') {
      // In UTF-8 the second byte of a character has the form 10xxxxxx: "ü" is C3 BC, and BC & C0
      // gives 80. The cast is needed because char may be signed. Index 1 is looked at since index
      // 0 is the blank of the fold.
      EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << line;
    }
    start = end + 2;
  }
  const std::string flat = unfolded(cards);
  // The empty parts of ADR are the post office box in front and the region between town and
  // postcode. The addition goes into the second part, and the code CH becomes the name of the
  // country.
  EXPECT_NE(flat.find("ADR:;" + full[3] + ";" + full[4] + ";" + full[7] + ";;8000;Schweiz\r\n"),
            std::string::npos)
      << flat;
  // Both remarks share one NOTE, joined by \n. Comma and backslash are escaped, but the semicolon
  // is not.
  EXPECT_NE(flat.find("NOTE:ä;ö\\,ü\\\\ß äöü ÄÖÜ äöü ÄÖÜ äöü Äöü\\nüber Übersee; öfters\\, öfter ÄÖ\r\n"),
            std::string::npos)
      << flat;
  // A fold adds three bytes, so the joined text must be shorter. Without this check the loop above
  // would also pass on cards whose lines were short to begin with.
  EXPECT_LT(flat.size(), cards.size());  // something was folded
}

TEST_F(VcardExchange, OurCardsComeBackByteForByte) {
  for (const auto& demo : tools::demoFiles()) {
    // The demo files hold other kinds of records too, and vCards exist for addresses alone.
    if (kindOfFile(demo.name) == RecordKind::ADDRESS) expectRoundTrip(demo.name, demo.bytes);
  }
  // Every field to its last column, the characters vCard escapes, an unknown
  // country code, a second remark without a first, a firm, no name at all.
  expectRoundTrip(
      "VOLL.ADR",
      addressFile(
          {{"Frau Dr.", "Anna-Maria Luise", "Müller-Lüdenscheidt;\\,x", "Abt. Einkauf, 3. OG; Zi. 301\\a",
            "Lange Straße 1234567890 abcdefg", "XY", "1234", "Garmisch-Partenkirchen,Ob",
            "Sehr geehrte Frau Dr. "
            "Müller-Lüdenscheidt,",
            "+49 8821 12345", "Bemerkung eins, mit Komma;x", "zwei\\n ist kein Zeilenende"},
           {"", "", "", "", "", "", "", "", "", "", "", "nur die zweite"},
           {"Firma", "", "Holzwurm & Söhne KG", "z. Hd. Herrn Spänle", "Sägewerkweg 7", "D", "6789",
            "Hobelingen"},
           {"Herr", "", "", "nur ein Zusatz", "", "FL", "", "", "", "", " vorn", ""},
           {"  ", " Max", "  Muster", "", "", "d", "", ""}}));
  // Every character of code page 437 but byte 0, spread over the fields.
  std::string all;
  // Bytes 10, 13 and 26 are among them. In a text they would be line ends or the end byte; in a
  // record they are characters like the others and have to survive the line format of a card.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const RecordFormat& format = recordFormat(RecordKind::ADDRESS);
  std::string records;
  for (std::size_t used = 0; used < all.size();) {
    std::string record(256, ' ');
    for (const FieldInfo& field : format.fields) {
      // Each part is one shorter than its field, so the last column stays blank. That leaves at
      // most 256 - 12 = 244 characters for a record, and the 255 need more than one. Once they are
      // used up, the parts are empty and the remaining fields blank.
      const std::string part =
          all.substr(std::min(used, all.size()), static_cast<std::size_t>(field.width) - 1);
      record.replace(static_cast<std::size_t>(field.offset), part.size(), part);
      used += part.size();
    }
    records += record;
  }
  // The count in the header is worked out from the bytes collected, since the number of records
  // follows from the widths of the fields.
  expectRoundTrip("ALLE.ADR", headerRecord(256, static_cast<std::int16_t>(2 + records.size() / 256)) +
                                  std::string(256, ' ') + records);
}

TEST_F(VcardExchange, WhatPhonesThunderbirdAndKhardWriteIsReadWithEveryChangeReported) {
  struct Case {
    const char* file;
    std::vector<std::vector<std::string>> records;
    // Pieces of the expected messages, searched for one by one. Some stop early, such as the ones
    // for PLZ, where just the card, the line and the field matter. Messages not listed here do not
    // fail the test.
    std::vector<const char*> reports;
  };
  const std::vector<Case> cases = {
      {"phone-2.1.vcf",
       {{"Herrn", "Dr. Jürgen", "Müller", "", "Große Straße 1", "A", "1010", "Wien",
         "Sehr geehrter Herr Dr. Müller,", "+49 171 123456", "Bitte vormittags anrufen",
         "Schlüssel beim Nachbarn"},
        {"Frau", "Anna", "Schön", "", "Domplatz 1", "D", "5066", "Köln", "Sehr geehrte Frau Schön,",
         "0221 445566", "", ""}},
       {"Karte 1, Zeile 6 (TEL): „030 1234567“ nicht übernommen; nur die erste Telefonnummer hat ein Feld",
        "Karte 1, Zeile 7 (EMAIL): „juergen.mueller@example.de“ nicht übernommen; eine Adressdatei hat kein "
        "Feld dafür",
        "Karte 1, Zeile 3 (Briefanrede): „Sehr geehrter Herr Dr. Müller,“ aus Anrede und Name gebildet",
        "Karte 1, Zeile 5 (Telefon): auf 14 Zeichen gekürzt, es fehlt „7“",
        "Karte 2, Zeile 19 (URL): „http://www.example.de/anna“ nicht übernommen",
        "Karte 2, Zeile 20 (PHOTO): nicht übernommen", "Karte 2, Zeile 18 (PLZ): "}},
      {"iphone-3.0.vcf",
       {{"Frau", "Erika", "Beispiel", "Buchhandlung am Markt", "Marktplatz 3", "D", "5432", "Beispielhausen",
         "Sehr geehrte Frau Beispiel,", "0171 2345678", "", ""},
        {"Firma", "", "Holzwurm & Söhne KG", "Einkauf", "Sägewerkweg 7", "D", "6789", "Hobelingen", "",
         "06789/1 23 45", "", ""}},
       {"Karte 1, Zeile 8 (TEL): „05432 7788“ nicht übernommen",
        "Karte 1, Zeile 9 (EMAIL): „erika@example.de“",
        "Karte 1, Zeile 13 (URL): „https://buchhandlung.example.de“ nicht übernommen",
        "Karte 1, Zeile 15 (BDAY): „1970-05-17“ nicht übernommen",
        "Karte 1, Zeile 11 (ADR, Region): „Niedersachsen“ nicht übernommen", "Karte 1, Zeile 11 (PLZ): "}},
      {"thunderbird-4.0.vcf",
       {{"", "Max", "Mustermann", "", "Musterstraße 12", "D", "4711", "Musterstadt", "", "0471/12 34 56",
         "Stammkunde seit 1987, bestellt", "jedes Frühjahr Briefpapier und"},
        {"", "Fritz", "Zahlemann", "Steuerberatung Zahlemann", "Pfennigweg 99", "CH", "3456", "Batzenhausen",
         "", "+41-34-5610203", "", ""}},
       {"Karte 1, Zeile 3 (EMAIL): „max@example.de“ nicht übernommen",
        "Karte 1, Zeile 9 (Bemerkung 2): auf 31 Zeichen gekürzt, es fehlt „Umschläge für das Büro“",
        "Karte 2, Zeile 18 (TITLE): „Steuerberater“ nicht übernommen",
        "Karte 2, Zeile 21 (URL): „https://zahlemann.example.ch“ nicht übernommen"}},
      {"khard-3.0.vcf",
       {{"Herrn", "Prof. Otto", "Normalverbraucher", "", "Alltagsallee 8", "D", "2345", "Durchschnittsdorf",
         "", "02345/67 89", "nur vormittags", "erreichbar"}},
       {"Karte 1, Zeile 4 (EMAIL): „otto@example.de“ nicht übernommen",
        "Karte 1, Zeile 6 (Briefanrede): „Sehr geehrter Herr Prof. Normalverbraucher,“ wäre aus Anrede und "
        "Name "
        "zu bilden, ist für das Feld aber zu lang; die Briefanrede bleibt leer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The import below runs without --force and would meet the NEU.ADR of the case before.
    std::filesystem::remove(path("NEU.ADR"));
    ASSERT_EQ(run({"import", fixture(c.file), file("NEU.ADR")}), 0) << err.str();
    // Compared field by field, which also fixes where a text is cut: the telephone number of the
    // first phone card has 15 characters, the field 14, so the record ends in 6 and the report
    // names the missing 7.
    EXPECT_EQ(addresses(read("NEU.ADR")), c.records);
    for (const char* report : c.reports)
      EXPECT_NE(err.str().find(report), std::string::npos) << report << "\n" << err.str();
    // Nothing of the card went into a field it does not belong to.
    EXPECT_EQ(read("NEU.ADR").find("example."), std::string::npos);
    // What was read this way goes out again as our own card and comes back the same.
    ASSERT_EQ(run({"export", file("NEU.ADR"), "--format", "vcard", "-o", file("again.vcf"), "--force"}), 0);
    // Whatever had to be cut was cut on the first import. The second time round, our own card must
    // reproduce the record byte for byte, the form of address included.
    ASSERT_EQ(run({"import", file("again.vcf"), file("AGAIN.ADR"), "--force"}), 0) << err.str();
    EXPECT_EQ(read("AGAIN.ADR"), read("NEU.ADR"));
  }
}

TEST_F(VcardExchange, FoldsAndOddLinesAsEachVersionHasThem) {
  // vCard 2.1 folds at a blank that belongs to the value; 3.0 and 4.0 take the blank away.
  write("in.vcf",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Alt;;;;\r\nNOTE:eins\r\n zwei\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\nVERSION:3.0\nN:Neu;;;;\nNOTE:eins\n zwei\nkaputt\nEND:VCARD\n");
  ASSERT_EQ(run({"import", file("in.vcf"), file("NEU.ADR")}), 0) << err.str();
  const auto records = addresses(read("NEU.ADR"));
  // ASSERT, because the records are indexed right below.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0][BEMERKUNG_1_COLUMN], "eins zwei");
  EXPECT_EQ(records[1][BEMERKUNG_1_COLUMN], "einszwei");
  // Lines are counted through the whole file as they stand, folded ones included: the first card
  // has six, and "kaputt" is the sixth line of the second, so 12. The faulty line is passed over
  // and the card is still taken.
  EXPECT_NE(
      err.str().find("Karte 2, Zeile 12: „kaputt“ ist keine vCard-Zeile (kein Doppelpunkt); übergangen"),
      std::string::npos)
      << err.str();
}

TEST_F(VcardExchange, AFaultyCardFileWritesNothing) {
  struct Case {
    const char* what;
    // A std::string and not a pointer, so that a case can hold a null byte; such a text is built
    // with its length given.
    std::string bytes;
    const char* report;
  };
  const std::vector<Case> cases = {
      {"no end", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:A;B;;;\r\n",
       "Karte 1, Zeile 1: die Karte endet nicht, END:VCARD fehlt"},
      {"text between cards", "BEGIN:VCARD\r\nN:A;;;;\r\nEND:VCARD\r\nHallo\r\n",
       "Zeile 4: „Hallo“ steht außerhalb einer vCard"},
      {"Latin-1 that says nothing", "BEGIN:VCARD\r\nVERSION:2.1\r\nN:M\xfcller;;;;\r\nEND:VCARD\r\n",
       "Karte 1, Zeile 3 (N): das Byte 0xFC ist kein UTF-8"},
      {"an unknown character set", "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=KOI8-R:A;;;;\r\nEND:VCARD\r\n",
       "den Zeichensatz „KOI8-R“ kennt zpa-daten nicht"},
      {"UTF-16", std::string("\xFF\xFE", 2) + "B\0E\0", "die Datei ist in UTF-16 gespeichert"},
      {"a null byte", std::string("BEGIN:VCARD\r\nN:A\0;;;;\r\nEND:VCARD\r\n", 32), "Zeile 2: ein Nullbyte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("in.vcf", c.bytes);
    // A fault in one card stops the import of the whole file: the exit code, the closing message
    // and the missing file must agree on that.
    EXPECT_EQ(run({"import", file("in.vcf"), file("NEU.ADR")}), EXIT_NOTHING_WRITTEN);
    EXPECT_NE(err.str().find(c.report), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("NEU.ADR: nichts geschrieben"), std::string::npos) << err.str();
    EXPECT_FALSE(exists("NEU.ADR"));
  }
  // vCards hold addresses only.
  write("in.vcf", "\xEF\xBB\xBF\r\nbegin:vcard\r\nN:A;;;;\r\nEND:VCARD\r\n");
  EXPECT_EQ(run({"import", file("in.vcf"), file("NEU.ART")}), EXIT_NOTHING_WRITTEN);
  EXPECT_NE(err.str().find("vCards lassen sich nur in eine Adressdatei (.ADR) einlesen"), std::string::npos)
      << err.str();
  // What only a CSV file has is said to be left unheeded.
  write("in.vcf", "BEGIN:VCARD\nVERSION:4.0\nN:Muster;Max;;;\nEND:VCARD\n");
  // Options that do not apply to cards are reported but do not stop the import, so the exit code
  // is 0 and the file is written.
  ASSERT_EQ(run({"import", file("in.vcf"), file("SEP.ADR"), "--separator", ";"}), 0) << err.str();
  EXPECT_NE(err.str().find("--separator, --encoding und --column gelten nur für CSV"), std::string::npos)
      << err.str();
  // A card is recognised by its content, even under the name of a CSV file.
  write("in.csv", "BEGIN:VCARD\nVERSION:4.0\nN:Muster;Max;;;\nEND:VCARD\n");
  // NEU.ADR does not exist here, since each import into it above was refused; --force is not
  // needed.
  ASSERT_EQ(run({"import", file("in.csv"), file("NEU.ADR")}), 0) << err.str();
  // Index 2 is the field Name. N gives the family name first, so "Muster" has to arrive there and
  // not in the first name. With at(), a missing record throws instead of being read out of range.
  EXPECT_EQ(addresses(read("NEU.ADR")).at(0).at(2), "Muster");
}

}  // namespace zpa::daten::test
