/*
 * Loads the message table and checks that each listed message number leads to the text its name
 * promises. Every row of CATALOGUE pairs a number with a few telling words and says whether the
 * message is a question; one loop looks up the number, searches its text for the words and
 * compares the kind. A number that slipped by one would show a wrong but valid message on the
 * screen, which only such a comparison of contents can notice.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "MachineFixture.h"
#include "base/Messages.h"
#include "dialog/MessageLine.h"

namespace zpa::test {
namespace {

struct Named {
  int number;
  // Matched as an exact substring, so case and blanks count: "kein  Datensatz" needs both of its
  // blanks. The words must stay unique in the table, otherwise a swapped number could still pass.
  std::string_view words;  // a part of the text that only this message has
  bool question;
};

// Each name of the catalogue against the text the table holds under its number.
constexpr Named CATALOGUE[] = {
    {msg::FULL_FIELD_NOT_FILLED, "Vollfeld", false},
    {msg::INPUT_REQUIRED, "zwingend", false},
    {msg::NUMERIC_FIELD, "Numerisches", false},
    {msg::INTEGER_FIELD, "Ganzzahlfeld", false},
    {msg::MINUS_ONLY_AT_START, "Minuszeichen", false},
    {msg::FIELD_NOT_COMPLETE, "Nicht abgeschlossenes", false},
    {msg::POINT_ALREADY_THERE, "Schon ein Dezimalpunkt", false},
    {msg::TOO_MANY_DECIMALS, "Zu viele Dezimalstellen", false},
    {msg::TOO_LONG_FOR_DECIMALS, "Wegen Dezimalstellen", false},
    {msg::DIGITS_ONLY, "nur Ziffern", false},
    {msg::YES_OR_NO_ONLY, "nur j oder n", false},
    {msg::OUT_OF_RANGE, "Bereich", false},
    {msg::CHARACTER_NOT_ALLOWED, "kein erlaubtes Zeichen", false},
    {msg::RESULT_TOO_LARGE, "Ergebnis ist zu groß", false},
    {msg::ASK_ALL_CORRECT, "Alle Eingaben richtig", true},
    {msg::ASK_SEARCH_ON, "weiter suchen", true},
    {msg::RECORD_DELETED, "Datensatz gelöscht", false},
    {msg::ASK_DELETE, "wirklich löschen", true},
    {msg::NO_RECORD, "kein  Datensatz", false},
    {msg::CHANGED_RECORD_SAVED, "geänderten Datensatz", false},
    {msg::FIRST_RECORD, "erste Datensatz", false},
    {msg::STANDARD_VALUES_SAVED, "Standardwerte", false},
    {msg::LAST_RECORD, "letzte Datensatz", false},
    {msg::RECORD_SAVED, "habe den Datensatz gespeichert", false},
    {msg::NO_SUCH_FILES, "kein Verzeichnis", false},
    {msg::ASK_TEXT_SAVED, "Text gespeichert", true},
    {msg::PRINTER_NOT_READY, "Drucker nicht bereit", false},
    {msg::DEVICE_ERROR, "Gerätefehler", false},
    {msg::ASK_OVERWRITE, "Überschreiben", true},
    {msg::FILE_NOT_FOUND, "Datei nicht gefunden", false},
    {msg::WRITE_PROTECTED, "schreibgeschützt", false},
    {msg::DRIVE_NOT_READY, "Laufwerk ist nicht bereit", false},
    {msg::DISK_FULL, "Diskette ist voll", false},
    {msg::NO_NUMBER_FOUND, "keine Zahl", false},
    {msg::LOADING_FILE, "Ich lade die Datei", false},
    {msg::SAVING_TEXT, "Ich speichere Ihren Text", false},
    {msg::FILE_CREATED, "angelegt", false},
    {msg::MAY_NOT_DELETE, "nicht löschen.", false},
    {msg::ASK_CLEAR_SCREEN, "Text im Bildschirm", true},
    {msg::FILE_LOADED, "Datei geladen", false},
    {msg::FILE_DELETED, "Datei gelöscht", false},
    {msg::FILE_SAVED, "Datei gespeichert", false},
    {msg::FILE_EMPTY, "jungfräulich", false},
    {msg::TOO_MANY_BLOCKS, "200 Bausteine", false},
    {msg::LIST_GOES_ON, "Fortsetzung folgt", false},
    {msg::LIST_DONE, "Liste ist abgeschlossen", false},
    {msg::NO_BLOCK_FILE_LOADED, "keine Textbaustein-Datei", false},
    {msg::UNKNOWN_BLOCK_NAME, "Textbaustein-Namen", false},
    {msg::BLOCK_DOES_NOT_FIT, "paßt nicht", false},
    {msg::UNKNOWN_ERROR, "unbekannter Fehler", false},
    {msg::ADDRESS_TOO_FAR_RIGHT, "Adressdaten", false},
    {msg::STANDARD_FILE, "STANDARD-Datei", false},
    {msg::DATE_TOO_FAR_RIGHT, "Datum bitte", false},
    {msg::LOADING_BLOCK_FILE, "Ich lade die TBS-Datei", false},
    {msg::WILDCARD_IN_NAME, "Fehlerhafter Dateiname", false},
    {msg::NO_ROOM_FOR_FILE, "nicht mehr aufnehmen", false},
};

class MessageCatalogueTest : public MachineTest {};

TEST_F(MessageCatalogueTest, EveryNameStandsForTheMessageThatSaysIt) {
  Configuration configuration;
  MessageLine line(machine(), configuration);
  line.loadMessages();
  // Message 0 has no text of its own after loading; it stays empty until setFreeText fills it, so
  // it is checked apart from the rows with words.
  EXPECT_EQ(line.message(msg::FREE_TEXT).text, "");
  for (const Named& named : CATALOGUE) {
    SCOPED_TRACE(named.words);
    const Message& m = line.message(named.number);
    // The table holds its text in code page 437, while the literals here are UTF-8. Without
    // cp437() a word with an umlaut, such as "gelöscht", would not be found, because its bytes
    // differ.
    EXPECT_NE(m.text.find(cp437(named.words)), std::string::npos) << "message " << named.number;
    // Only the question flag is compared, so a message that waits for a key, such as DEVICE_ERROR,
    // counts as false here just like a plain one.
    EXPECT_EQ(m.kind == MessageKind::QUESTION, named.question) << "message " << named.number;
  }
}

}  // namespace
}  // namespace zpa::test
