#include "DemoFiles.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <span>

#include "GlyphInput.h"

namespace zpa::tools {
namespace {

constexpr std::string_view LINE_END = "\r\n";
constexpr char END_OF_FILE = 0x1A;

constexpr std::size_t ADDRESS_LENGTH = 256;
constexpr std::size_t ARTICLE_LENGTH = 256;
constexpr std::size_t TEXT_BLOCK_LENGTH = 78;

// Field widths in record order.
constexpr std::array<std::size_t, 12> ADDRESS_FIELDS = {10, 20, 20, 30, 30, 2, 4, 24, 40, 14, 31, 31};
constexpr std::array<std::size_t, 13> ARTICLE_FIELDS = {8, 38, 13, 8, 8, 29, 9, 15, 8, 8, 37, 37, 37};
constexpr std::array<std::size_t, 2> TEXT_BLOCK_FIELDS = {5, 72};

using Fields = std::initializer_list<std::string_view>;

[[noreturn]] void fail(std::string_view what, std::string_view text) {
  std::fprintf(stderr, "mkdemo: %.*s: \"%.*s\"\n", static_cast<int>(what.size()), what.data(),
               static_cast<int>(text.size()), text.data());
  std::exit(EXIT_FAILURE);
}

std::string cp437(std::string_view utf8) {
  auto text = utf8ToCp437(utf8);
  if (!text) fail("no code page 437 form", utf8);
  return *text;
}

// One record: each field left-justified and blank-filled to its width, the
// bytes that no field covers blank as well. Demo data that does not fit is a
// mistake in this file, never cut silently.
std::string record(std::size_t length, std::span<const std::size_t> widths, Fields values) {
  if (values.size() > widths.size()) fail("too many fields", *values.begin());
  std::string bytes;
  std::size_t field = 0;
  for (const std::string_view value : values) {
    std::string text = cp437(value);
    if (text.size() > widths[field]) fail("field too long", value);
    text.resize(widths[field], ' ');
    bytes += text;
    ++field;
  }
  bytes.resize(length, ' ');
  return bytes;
}

// Record 1 holds the number of the last record as " n", blank-filled.
std::string recordFile(std::size_t length, std::span<const std::size_t> widths, Fields standardValues,
                       std::initializer_list<Fields> dataRecords) {
  const std::string lastRecord = " " + std::to_string(2 + dataRecords.size());
  std::string bytes = lastRecord;
  bytes.resize(length, ' ');
  bytes += record(length, widths, standardValues);
  for (const Fields& values : dataRecords) bytes += record(length, widths, values);
  return bytes;
}

std::string textFile(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (const std::string_view line : lines) {
    bytes += cp437(line);
    bytes += LINE_END;
  }
  bytes += END_OF_FILE;
  return bytes;
}

std::string configuration() {
  // Rate, beep flag and message attribute in the program's number text: sign
  // position, digits without a leading zero, one trailing blank.
  return textFile({"KUNDEN.ADR", "ARTIKEL.ART", "BAUSTEIN.TBS", " .19 ", " 1 ", " 5 "});
}

std::string addresses() {
  // Anrede, Vorname, Name, Zusatz, Straße, Land, PLZ, Ort, Briefanrede,
  // Telefon, two lines of remarks. All people, firms and places are made up.
  return recordFile(
      ADDRESS_LENGTH, ADDRESS_FIELDS, {"", "", "", "", "", "D"},
      {
          {"Herrn", "Max", "Mustermann", "", "Musterstraße 12", "D", "4711", "Musterstadt",
           "Sehr geehrter Herr Mustermann,", "0471/12 34 56", "Stammkunde seit 1987"},
          {"Frau", "Erika", "Beispiel", "Buchhandlung am Markt", "Marktplatz 3", "D", "5432",
           "Beispielhausen", "Sehr geehrte Frau Beispiel,", "05432/77 88", "bestellt vierteljährlich"},
          {"Firma", "", "Holzwurm & Söhne KG", "z. Hd. Herrn Spänle", "Sägewerkweg 7", "D", "6789",
           "Hobelingen", "Sehr geehrter Herr Spänle,", "06789/1 23 45", "Rechnung an die Zentrale",
           "Lieferung an das Lager, Tor 2"},
          {"Frau", "Dr. Lotte", "Lustig", "", "Lachgasse 5", "A", "1234", "Heiterstadt",
           "Sehr geehrte Frau Dr. Lustig,", "01234/5 55 55"},
          {"Herrn", "Fritz", "Zahlemann", "Steuerberatung Zahlemann", "Pfennigweg 99", "CH", "3456",
           "Batzenhausen", "Sehr geehrter Herr Zahlemann,", "03456/10 20 30", "nur vormittags erreichbar"},
          {"Herrn", "Otto", "Normalverbraucher", "", "Alltagsallee 8", "D", "2345", "Durchschnittsdorf",
           "Sehr geehrter Herr Normalverbraucher,"},
      });
}

std::string articles() {
  // Nummer, Bezeichnung, Warengruppe, Verkaufspreis, Einkaufspreis,
  // Lieferant, Bestellnummer, Telefon, Mindestbestand, Lagerbestand, three
  // lines of remarks. Prices as the form stores them: "." and two decimals.
  return recordFile(
      ARTICLE_LENGTH, ARTICLE_FIELDS, {},
      {
          {"10001", "Briefpapier DIN A4, 80 g, 500 Blatt", "Papier", "12.50", "8.20", "Papierhaus Muster KG",
           "PM-4711", "0123 / 98 76 54", "10.00", "24.00", "Wasserzeichen, chlorfrei gebleicht"},
          {"10002", "Briefumschläge DIN lang, 100 Stück", "Papier", "6.90", "4.10", "Papierhaus Muster KG",
           "PM-0815", "0123 / 98 76 54", "20.00", "35.00", "mit Fenster, selbstklebend"},
          {"20001", "Farbband für Nadeldrucker, schwarz", "Drucker", "14.80", "9.60",
           "Druckbedarf Beispiel GmbH", "FB-24", "0234 / 56 78 90", "5.00", "8.00"},
          {"20002", "Endlospapier 240 mm, 2000 Blatt", "Drucker", "39.90", "27.50",
           "Druckbedarf Beispiel GmbH", "EP-240", "0234 / 56 78 90", "2.00", "6.00",
           "12 Zoll, beidseitig perforiert"},
          {"30001", "Disketten 5,25\" DS/DD, 10 Stück", "Datenträger", "19.90", "13.00",
           "Datenträger Fantasia", "D525-10", "0345 / 11 22 33", "10.00", "12.00", "360 KB je Diskette"},
          {"30002", "Disketten 3,5\" DS/HD, 10 Stück", "Datenträger", "29.90", "21.40",
           "Datenträger Fantasia", "D35HD-10", "0345 / 11 22 33", "10.00", "15.00", "1,44 MB je Diskette"},
          {"40001", "Ordner DIN A4, 8 cm Rücken", "Büro", "3.95", "2.30", "Bürowelt Erfunden & Co.", "OR-80",
           "0456 / 9 87 65", "20.00", "48.00", "Farben: blau, rot, grau"},
          {"40002", "Kugelschreiber, blau, 10 Stück", "Büro", "9.50", "5.80", "Bürowelt Erfunden & Co.",
           "KS-10", "0456 / 9 87 65", "5.00", "17.00"},
      });
}

std::string textBlocks() {
  return recordFile(TEXT_BLOCK_LENGTH, TEXT_BLOCK_FIELDS, {},
                    {
                        {"MfG", "Mit freundlichen Grüßen"},
                        {"sgDH", "Sehr geehrte Damen und Herren,"},
                        {"Dank", "vielen Dank für Ihre Anfrage. Gerne bieten wir Ihnen an:"},
                        {"Rg", "Wir erlauben uns, Ihnen folgende Lieferung zu berechnen:"},
                        {"Zahl", "Zahlbar innerhalb von 14 Tagen ohne Abzug."},
                        {"Skto", "Bei Zahlung innerhalb von 8 Tagen gewähren wir 2 % Skonto."},
                        {"Lief", "Die Lieferung erfolgt frei Haus."},
                        {"Ang", "Dieses Angebot ist freibleibend und gilt bis zum Ende des Monats."},
                        {"MwSt", "Alle Preise verstehen sich zuzüglich der gesetzlichen Mehrwertsteuer."},
                        {"Anl", "Anlagen"},
                        {"Gruß", "Mit den besten Grüßen aus Musterstadt"},
                    });
}

std::string standardRuler() {
  // Left margin 6, right margin 78; tab stops where the article lines put
  // description, article number, unit price and total, and at 41 for the date.
  std::string ruler(80, static_cast<char>(0xF9));
  ruler[4] = '[';
  ruler[78] = ']';
  for (const std::size_t column : {11U, 41U, 50U, 60U, 69U}) ruler[column - 1] = 'T';
  return ruler + std::string(LINE_END) + END_OF_FILE;
}

std::string printer() {
  // Status port 889 (379 hex, the first parallel port) with the mask 152
  // (98 hex: not busy, selected, no error). Then eight ESC/P control strings;
  // what follows the last comma of a line is ignored, which leaves room for a
  // note, and the reader stops after the eighth code line.
  return textFile({
      "889,152",
      "27,64,         Drucker zurücksetzen (ESC @)",
      "27,69,         Fettdruck ein (ESC E)",
      "27,70,         Fettdruck aus (ESC F)",
      "15,            Schmalschrift ein (SI)",
      "18,            Schmalschrift aus (DC2)",
      "27,120,1,      Schönschrift (NLQ) ein (ESC x 1)",
      "27,120,0,      Schönschrift (NLQ) aus (ESC x 0)",
      "27,82,2,       deutscher Zeichensatz (ESC R 2)",
      "",
      "Die erste Zeile nennt den Statusport des Druckers und die Maske der",
      "Bits, die gesetzt sein müssen, damit der Drucker bereit ist. Die acht",
      "folgenden Zeilen sind die Steuerfolgen, die im Textmenü bei markiertem",
      "Punkt \"Drucken\" mit Strg+F3 bis Strg+F10 gesendet werden: Bytewerte,",
      "jeder von einem Komma gefolgt. Text nach dem letzten Komma wird",
      "überlesen, ebenso alles nach der neunten Zeile.",
  });
}

}  // namespace

std::vector<DemoFile> demoFiles() {
  return {
      {"CONFIG.ZPA", configuration()}, {"KUNDEN.ADR", addresses()},       {"ARTIKEL.ART", articles()},
      {"BAUSTEIN.TBS", textBlocks()},  {"STANDARD.TAB", standardRuler()}, {"DRUCKER.ZPA", printer()},
  };
}

}  // namespace zpa::tools
