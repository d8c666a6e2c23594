/*
 * Shows numbered messages on one screen line and, for some of them, waits for a key or a yes/no
 * answer. loadMessages must run first, because showMessage takes text and kind from the table it
 * fills. Showing and clearing both put the caller's cursor position back and set colours and
 * cursor visibility from the public messageRestore fields, which the caller sets beforehand.
 * messageShown tells showMessage, the menu and the editor that the line needs clearing.
 */
#include "dialog/MessageLine.h"

#include <string>

#include "codepage/Cp437.h"

namespace zpa {

namespace {

// Number order; a leading "q" marks a question (its last letter is the default
// answer), a leading "Q" a message that waits for a key.
constexpr std::array<std::string_view, MESSAGE_COUNT> MESSAGE_TEXTS = {
    "",
    " Vollfeld nicht ganz belegt! ",
    " Hier ist eine Eingabe zwingend erforderlich! ",
    " Numerisches Feld! ",
    " Ganzzahlfeld! ",
    " Minuszeichen bitte nur am Anfang! ",
    " Nicht abgeschlossenes Feld ! ",
    " Schon ein Dezimalpunkt vorhanden! ",
    " Zu viele Dezimalstellen! ",
    " Wegen Dezimalstellen zu lang! ",
    " Bitte nur Ziffern eingeben! ",
    " Bitte nur j oder n eingeben! ",
    " Eingabe nicht im gültigen Bereich! ",
    " Das ist hier kein erlaubtes Zeichen! ",
    "Das Ergebnis ist zu groß.",
    "q Alle Eingaben richtig ?  (j/n)  j",
    "qSoll ich weiter suchen ?  (j/n)  j",
    "Ich habe den Datensatz gelöscht.",
    "qSoll ich wirklich löschen ?  (j/n)  n",
    "Mir liegt kein  Datensatz vor.",
    "Ich habe den geänderten Datensatz gespeichert.",
    "Dies ist der erste Datensatz.",
    "Ich habe die Standardwerte gespeichert.",
    "Dies ist der letzte Datensatz.",
    "Ich habe den Datensatz gespeichert.",
    "Solche Dateien liegen nicht vor, daher kein Verzeichnis möglich.",
    "qHaben Sie Ihren Text gespeichert ?  (j/n)  n",
    "Drucker nicht bereit !  Abbruch mit beliebiger Taste ...",
    "QAbbruch wegen Gerätefehler !  ... weiter mit beliebiger Taste ...",
    "qDiese Datei existiert schon !  Überschreiben ?  (j/n)  n",
    "Ich habe die Datei nicht gefunden !",
    "Die Diskette ist schreibgeschützt !",
    "Das Disk-Laufwerk ist nicht bereit !",
    "Die Diskette ist voll !",
    "Ich habe hier keine Zahl gefunden.",
    "Ich lade die Datei. Bitte Geduld.",
    "Ich speichere Ihren Text. Bitte Geduld.",
    "Ich habe die Datei angelegt; sie ist bereit.",
    "Ich darf diese Datei nicht löschen.",
    "qDarf ich den Text im Bildschirm löschen ?  (j/n)  n",
    "Ich habe die Datei geladen.",
    "Ich habe die Datei gelöscht.",
    "Ich habe die Datei gespeichert.",
    "Diese Datei ist noch (oder wieder) jungfräulich.",
    "Die TBS-Datei ist zu groß. Ich konnte nur 200 Bausteine laden.",
    "Fortsetzung folgt mit beliebiger Taste. Abbruch mit <ESC>.",
    "Die Liste ist abgeschlossen.  ... weiter mit beliebiger Taste ...",
    "Sie haben keine Textbaustein-Datei geladen.",
    "Diesen Textbaustein-Namen kenne ich nicht.",
    "Der Textbaustein paßt nicht mehr in diese Zeile.",
    "Es ist ein mir unbekannter Fehler aufgetreten.",
    "Adressdaten bitte weiter links einfügen.",
    "Ich darf diese Datei nicht löschen - STANDARD-Datei !",
    "Datum bitte weiter links einfügen.",
    "Ich lade die TBS-Datei.",
    "Fehlerhafter Dateiname ( ? oder * enthalten).",
    "Die Diskette kann die Datei nicht mehr aufnehmen.",
    "",
    "",
    "",
    "",
};

struct Colours {
  int foreground;
  int background;
};

// Indexed by attribute number; entry 0 serves the numbers outside 1-6. Adding 16 to a foreground
// makes it blink, so 23 is colour 7 blinking.
constexpr std::array<Colours, 7> ATTRIBUTE_COLOURS = {{
    {7, 0},   // anything else: as normal
    {7, 0},   // 1 normal
    {1, 0},   // 2 underlined (on a monochrome adapter)
    {15, 0},  // 3 intensive
    {23, 0},  // 4 blinking
    {0, 7},   // 5 inverse
    {16, 7},  // 6 inverse + blinking
}};

bool isYes(std::uint8_t c) {
  return c == 'j' || c == 'J';
}
bool isNo(std::uint8_t c) {
  return c == 'n' || c == 'N';
}

}  // namespace

// Converts each text to CP437, where a character is one byte and so one screen column, and turns
// the marker letter into the kind. The marker is removed and never shown: "qSoll ich ..." is
// stored as a QUESTION starting with "Soll". Running it again also empties message 0, the free
// text.
void MessageLine::loadMessages() {
  for (std::size_t i = 0; i < MESSAGE_TEXTS.size(); ++i) {
    std::string text = cp437(MESSAGE_TEXTS[i]);
    MessageKind kind = MessageKind::PLAIN;
    if (!text.empty() && text.front() == 'q') {
      kind = MessageKind::QUESTION;
      text.erase(0, 1);
    }
    if (!text.empty() && text.front() == 'Q') {
      kind = MessageKind::WAIT_KEY;
      text.erase(0, 1);
    }
    table_[i] = Message{std::move(text), kind};
  }
}

void MessageLine::setAttribute(int n) {
  const Colours colours =
      (n >= 1 && n <= 6) ? ATTRIBUTE_COLOURS[static_cast<std::size_t>(n)] : ATTRIBUTE_COLOURS[0];
  pc_.console.color(colours.foreground, colours.background);
}

namespace {
// Blanks take the current colours, so 7 on 0 is set before printing. The cursor ends at the start
// of the line, where showMessage prints next; the colours stay at 7 on 0 until the caller sets its
// own.
void blankLine(Console& console) {
  console.locate(MESSAGE_ROW, MESSAGE_COLUMN);
  console.color(7, 0);
  console.print(std::string(MESSAGE_WIDTH, ' '));
  console.locate(MESSAGE_ROW, MESSAGE_COLUMN);
}
}  // namespace

void MessageLine::showMessage(int n) {
  // A number outside the table is a caller's mistake; show nothing rather than fail.
  if (n < 0 || n >= MESSAGE_COUNT) return;
  Console& console = pc_.console;
  const int savedRow = console.cursorRow();
  const int savedColumn = console.cursorColumn();

  console.locate(MESSAGE_ROW, MESSAGE_COLUMN);
  console.showCursor(false);
  // A shorter text would otherwise leave the end of the previous message standing behind it.
  if (messageShown == 1) blankLine(console);
  setAttribute(configuration_.messageAttribute);
  const Message& message = table_[static_cast<std::size_t>(n)];
  console.print(message.text);
  if (configuration_.beepOnMessage == 1) pc_.speaker.beep();

  // Must follow the printing directly: answerQuestion finds the answer letter from where the
  // cursor stands after the text.
  if (message.kind == MessageKind::QUESTION) {
    answerQuestion();
  } else if (message.kind == MessageKind::WAIT_KEY) {
    pc_.keyboard.wait();
    clearMessage();
  }

  // Comes last because printing, answering and clearing all change colours and cursor.
  setAttribute(messageRestoreAttribute);
  console.locate(savedRow, savedColumn);
  console.showCursor(messageRestoreCursor == 1);
  messageShown = 1;
}

// Keeps the answer on the screen, not in a variable: j or n overwrites the letter under the
// cursor, and Enter reads that letter back. Enter alone therefore accepts the default. Any other
// key, extended ones included, changes nothing and at most beeps.
void MessageLine::answerQuestion() {
  Console& console = pc_.console;
  // The cursor stands behind the default answer, the text's last letter.
  for (;;) {
    // Steps back onto the answer letter, both after the text was printed and after putChar wrote a
    // new letter. Message 15 has 34 characters in columns 12-45, so the cursor goes from 46 to 45.
    console.locate(console.cursorRow(), console.cursorColumn() - 1);
    console.showCursor(true);
    for (;;) {
      const Key key = pc_.keyboard.wait();
      if (!key.isExtended() && (isYes(key.code) || isNo(key.code))) {
        console.putChar(key.code);
        break;
      }
      if (!key.isExtended() && key.code == keys::ENTER) {
        const std::uint8_t shown = console.charAt(console.cursorRow(), console.cursorColumn());
        if (isYes(shown)) {
          answerYes = 1;
        } else if (isNo(shown)) {
          answerYes = 0;
        } else {
          // The letter is neither yes nor no: one more key is awaited and answerYes keeps its
          // earlier value.
          pc_.keyboard.wait();
        }
        clearMessage();
        return;
      }
      if (configuration_.beepOnMessage == 1) pc_.speaker.beep();
    }
  }
}

// Works whether or not a message is shown. Callers that need the cursor to stay hidden set
// messageRestoreCursor to 0 first, as the menu does.
void MessageLine::clearMessage() {
  Console& console = pc_.console;
  const int savedRow = console.cursorRow();
  const int savedColumn = console.cursorColumn();
  console.showCursor(false);
  blankLine(console);
  setAttribute(messageRestoreAttribute);
  console.locate(savedRow, savedColumn);
  console.showCursor(messageRestoreCursor == 1);
  messageShown = 0;
}

}  // namespace zpa
