/*
 * These tests show numbered messages on the message line and check the text, colours, cursor,
 * beeps and answers that result. The number selects a table entry whose kind decides what happens:
 * a plain text stays, a question reads keys until Enter, and a wait message takes a single key.
 * Questions leave their result in answerYes, and messageShown decides whether the line is blanked
 * before the next text. Most tests obtain the message line through the fixture's messages(), which
 * builds it on first use, so settings needed from the start must be made before that call.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "MachineFixture.h"
#include "base/Messages.h"
#include "dialog/MessageLine.h"

namespace zpa::test {
namespace {

class MessageLineTest : public MachineTest {
 protected:
  // Declared before line and so destroyed after it. The message line keeps following this object:
  // the tests change the beep and the colour here after construction and see the effect.
  Configuration configuration;
  std::unique_ptr<MessageLine> line;

  // Builds the line on first call and returns the same one afterwards. An attribute number of 0
  // means that the test chose none, and 1 is filled in.
  MessageLine& messages() {
    if (!line) {
      if (configuration.messageAttribute == 0) configuration.messageAttribute = 1;
      line = std::make_unique<MessageLine>(machine(), configuration);
      line->loadMessages();
    }
    return *line;
  }
  // Covers the 66 cells from column 12 to column 77, hence the 66 in the expected strings.
  std::string lineText() { return screenText(machine().console, MESSAGE_ROW, MESSAGE_COLUMN, 77); }
  // Shows question n with the keys given and returns answerYes (starting from 7).
  int ask(int n, std::vector<Key> keys) {
    // The keys must be queued first, because showMessage does not return from a question until it
    // is answered. Starting from 7 shows that the 0 or 1 was really written, and a key left over
    // would mean that the question ended too early.
    for (Key k : keys) host.press(k);
    messages().answerYes = 7;
    messages().showMessage(n);
    EXPECT_TRUE(host.keys.empty()) << "question " << n << " left keys unread";
    return messages().answerYes;
  }
};

TEST_F(MessageLineTest, TableKindsComeFromTheMarkers) {
  const std::set<int> questions = {msg::ASK_ALL_CORRECT, msg::ASK_SEARCH_ON, msg::ASK_DELETE,
                                   msg::ASK_TEXT_SAVED,  msg::ASK_OVERWRITE, msg::ASK_CLEAR_SCREEN};
  for (int n = 0; n < MESSAGE_COUNT; ++n) {
    const Message& m = messages().message(n);
    const MessageKind expected = questions.count(n) != 0  ? MessageKind::QUESTION
                                 : n == msg::DEVICE_ERROR ? MessageKind::WAIT_KEY
                                                          : MessageKind::PLAIN;
    EXPECT_EQ(m.kind, expected) << n;
    EXPECT_LT(m.text.size(), static_cast<std::size_t>(MESSAGE_WIDTH)) << n;
    if (m.kind == MessageKind::QUESTION) {
      // The last character of a question is its default answer, which Enter alone accepts, so it
      // has to be j or n.
      const char last = m.text.back();
      EXPECT_TRUE(last == 'j' || last == 'n') << n;
    }
  }
  // These entries are blank in the loaded table: the free text is filled in at run time, and the
  // other four numbers have no text.
  for (int n : {msg::FREE_TEXT, 57, 58, 59, 60}) EXPECT_EQ(messages().message(n).text, "") << n;
  EXPECT_EQ(messages().message(msg::ASK_ALL_CORRECT).text, cp437(" Alle Eingaben richtig ?  (j/n)  j"));
  EXPECT_EQ(messages().message(msg::DEVICE_ERROR).text,
            cp437("Abbruch wegen Gerätefehler !  ... weiter mit beliebiger Taste ..."));
  EXPECT_EQ(messages().message(msg::BLOCK_DOES_NOT_FIT).text,
            cp437("Der Textbaustein paßt nicht mehr in diese Zeile."));
  EXPECT_EQ(messages().message(msg::OUT_OF_RANGE).text, cp437(" Eingabe nicht im gültigen Bereich! "));
}

TEST_F(MessageLineTest, SecondMessageBlanksTheRestOfTheFirst) {
  // Set to 1 so that the line counts as occupied and is blanked before each text.
  messages().messageShown = 1;
  messages().showMessage(msg::NO_SUCH_FILES);
  EXPECT_EQ(trimmed(lineText()), "Solche Dateien liegen nicht vor, daher kein Verzeichnis möglich.");
  messages().showMessage(msg::DISK_FULL);
  // The text has 23 characters, so the remaining 43 cells must be blank, with nothing left of the
  // longer message before it.
  EXPECT_EQ(lineText(), "Die Diskette ist voll !" + std::string(66 - 23, ' '));
  EXPECT_EQ(messages().messageShown, 1);
  messages().clearMessage();
  EXPECT_EQ(lineText(), std::string(66, ' '));
  EXPECT_EQ(messages().messageShown, 0);
}

// The flag decides, not the screen: with messageShown at 0 the x characters behind the 23 written
// cells stay where they are.
TEST_F(MessageLineTest, OnAnEmptyLineTheTextIsWrittenWithoutBlankingFirst) {
  Console& console = machine().console;
  console.locate(MESSAGE_ROW, MESSAGE_COLUMN);
  console.print(std::string(66, 'x'));
  messages().messageShown = 0;
  messages().showMessage(msg::DISK_FULL);
  EXPECT_EQ(lineText(), "Die Diskette ist voll !" + std::string(66 - 23, 'x'));
}

TEST_F(MessageLineTest, QuestionAnswers) {
  struct Case {
    int message;
    std::vector<Key> keys;
    int answer;
  };
  // The last accepted letter counts, in either case: j followed by n gives 0. A refused x or
  // function key leaves the default standing, so ASK_DELETE stays at no, while Enter alone on
  // ASK_ALL_CORRECT means yes.
  const std::vector<Case> cases = {
      {msg::ASK_DELETE, {enter()}, 0},
      {msg::ASK_DELETE, {Key::character('j'), enter()}, 1},
      {msg::ASK_DELETE, {Key::character('J'), enter()}, 1},
      {msg::ASK_DELETE, {Key::character('j'), Key::character('n'), enter()}, 0},
      {msg::ASK_DELETE, {Key::character('x'), fkey(1), enter()}, 0},
      {msg::ASK_ALL_CORRECT, {enter()}, 1},
      {msg::ASK_ALL_CORRECT, {Key::character('N'), enter()}, 0},
      {msg::ASK_OVERWRITE, {Key::character('j'), enter()}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ask(c.message, c.keys), c.answer) << c.message;
}

TEST_F(MessageLineTest, QuestionShowsTheTypedLetterAndEndsWithABlankLine) {
  configuration.beepOnMessage = 1;
  Console& console = machine().console;
  console.locate(7, 9);
  console.showCursor(true);
  // x and an extended key are refused with a beep each; j replaces the default letter.
  host.press(Key::character('x')).press(ext(keys::SCAN_DEL)).press(Key::character('j'));
  host.press(enter());
  messages().showMessage(msg::ASK_DELETE);
  EXPECT_EQ(messages().answerYes, 1);
  // One beep announces the question and two more refuse x and the Del key; the accepted j is
  // silent.
  EXPECT_EQ(host.events, (std::vector<std::string>{"beep", "beep", "beep"}));
  EXPECT_EQ(lineText(), std::string(66, ' '));
  // The flag stays at 1 although the line is blank again, so the next message blanks it once more,
  // which does no harm.
  EXPECT_EQ(messages().messageShown, 1);
  EXPECT_EQ(console.cursorRow(), 7);
  EXPECT_EQ(console.cursorColumn(), 9);
  EXPECT_TRUE(console.cursorVisible());
}

TEST_F(MessageLineTest, QuestionCursorStandsOnTheDefaultLetter) {
  // A host that looks at the cursor when the question waits for its first key.
  struct Peek : TestHost {
    const Console* console = nullptr;
    int row = 0, column = 0;
    bool visible = false;
    Key waitKey() override {
      // Rows count from 1, so 0 stands for not yet recorded, and later calls keep the position of
      // the first wait.
      if (row == 0) {
        row = console->cursorRow();
        column = console->cursorColumn();
        visible = console->cursorVisible();
      }
      return TestHost::waitKey();
    }
  } peek;
  peek.press(enter());
  // The machine needs the host to be built, and the host needs the machine's console to look at,
  // so the pointer is set afterwards. This must happen before showMessage, which leads to the
  // first waitKey. The attribute is set by hand because messages() is bypassed here.
  Machine machine(peek, {dir.path, false, true, 1990, 1, 1});
  peek.console = &machine.console;
  configuration.messageAttribute = 1;
  MessageLine messageLine(machine, configuration);
  messageLine.loadMessages();
  messageLine.showMessage(msg::ASK_DELETE);
  // "Soll ich wirklich löschen ?  (j/n)  n" is 37 characters: the n stands in column 48.
  EXPECT_EQ(peek.row, MESSAGE_ROW);
  EXPECT_EQ(peek.column, 48);
  EXPECT_TRUE(peek.visible);
}

// Two keys are queued and one remains: any key ends the wait, and the following one is left for
// whoever reads next.
TEST_F(MessageLineTest, WaitMessageTakesOneKeyAndClearsTheLine) {
  host.press(Key::character('q')).press(Key::character('r'));
  messages().showMessage(msg::DEVICE_ERROR);
  EXPECT_EQ(host.keys.size(), 1u);
  EXPECT_EQ(lineText(), std::string(66, ' '));
  EXPECT_EQ(messages().messageShown, 1);
}

TEST_F(MessageLineTest, AttributesAndTheBlankingColours) {
  struct Case {
    int number;
    std::uint8_t attribute;
  };
  // Numbers 1 to 6 select the six attributes; 0 and 7 lie outside that range and fall back to
  // 0x07, like number 1.
  const std::vector<Case> cases = {{1, 0x07}, {2, 0x01}, {3, 0x0F}, {4, 0x87},
                                   {5, 0x70}, {6, 0xF0}, {0, 0x07}, {7, 0x07}};
  for (const Case& c : cases) {
    messages().setAttribute(c.number);
    EXPECT_EQ(machine().console.attribute(), c.attribute) << c.number;
  }

  // The chosen colour covers only the text. Its 35 characters fill columns 12 to 46 in 0x70, and
  // the blanks from column 47 on are written in 0x07.
  configuration.messageAttribute = 5;
  messages().messageShown = 1;
  messages().showMessage(msg::FILE_NOT_FOUND);
  Console& console = machine().console;
  EXPECT_EQ(console.attrAt(MESSAGE_ROW, MESSAGE_COLUMN), 0x70);
  EXPECT_EQ(console.attrAt(MESSAGE_ROW, MESSAGE_COLUMN + 34), 0x70);  // the last of 35 characters
  EXPECT_EQ(console.attrAt(MESSAGE_ROW, MESSAGE_COLUMN + 35), 0x07);  // the blanked rest
  EXPECT_EQ(console.attrAt(MESSAGE_ROW, 77), 0x07);
  EXPECT_EQ(console.attrAt(MESSAGE_ROW, 78), 0x07);
  // Afterwards output continues in the restore attribute.
  EXPECT_EQ(console.attribute(), 0x07);
}

// The cursor position comes back in both rounds, whereas messageRestoreCursor decides whether the
// cursor is visible again. Each round switches it on first, so a hidden cursor must be the work of
// showMessage. clearMessage follows the same setting.
TEST_F(MessageLineTest, CursorAndAttributeAfterAMessage) {
  Console& console = machine().console;
  for (int restoreCursor : {1, 0}) {
    console.locate(3, 40);
    console.showCursor(true);
    messages().messageRestoreCursor = restoreCursor;
    messages().messageRestoreAttribute = 5;
    messages().showMessage(msg::RECORD_SAVED);
    EXPECT_EQ(console.cursorRow(), 3);
    EXPECT_EQ(console.cursorColumn(), 40);
    EXPECT_EQ(console.cursorVisible(), restoreCursor == 1);
    EXPECT_EQ(console.attribute(), 0x70);
    messages().clearMessage();
    EXPECT_EQ(console.cursorRow(), 3);
    EXPECT_EQ(console.cursorVisible(), restoreCursor == 1);
  }
}

// The setting is read at each message: the second one beeps although the line was built with the
// beep off.
TEST_F(MessageLineTest, BeepFollowsTheSetting) {
  messages().showMessage(msg::RECORD_DELETED);
  EXPECT_TRUE(host.events.empty());
  configuration.beepOnMessage = 1;
  messages().showMessage(msg::RECORD_DELETED);
  EXPECT_EQ(host.events, std::vector<std::string>{"beep"});
}

TEST_F(MessageLineTest, FreeTextMessageZero) {
  // The free text is passed in code page 437, and showMessage then treats it as table entry 0.
  messages().setFreeText(cp437("Druckereinstellung ist erfolgt."));
  messages().showMessage(msg::FREE_TEXT);
  EXPECT_EQ(trimmed(lineText()), "Druckereinstellung ist erfolgt.");
  // A number outside the table shows nothing.
  messages().showMessage(61);
  messages().showMessage(-1);
  EXPECT_EQ(trimmed(lineText()), "Druckereinstellung ist erfolgt.");
}

}  // namespace
}  // namespace zpa::test
