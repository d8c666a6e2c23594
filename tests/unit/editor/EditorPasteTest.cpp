// Pasted text in the editor: inserted at the cursor, broken at the margins on
// new lines, the lines below moving down; nothing of the text is lost, and a
// paste that would push text past the last line is refused whole.
#include <string>

#include "EditorFixture.h"
#include "base/Messages.h"
#include "dialog/MessageLine.h"

namespace zpa::test {
namespace {

class EditorPaste : public EditorTest {
 protected:
  void SetUp() override { openEmptyText(); }
  // Pastes UTF-8 text (line ends as byte 10) and stores the window, so the buffer holds all.
  void paste(std::string_view utf8) {
    editor().paste(cp437(utf8));
    editor().storeWindow();
  }
  void putCursor(int line, int column) {
    editor().storeWindow();
    state().topLine = 0;
    state().currentLine = line;
    state().cursorRow = window().topRow + line;
    state().cursorColumn = column;
    editor().showWindow();
  }
  std::string message() { return cells(MESSAGE_ROW, MESSAGE_COLUMN, MESSAGE_COLUMN + MESSAGE_WIDTH - 1); }
};

std::string words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::string("Wort") + std::to_string(i % 10);
  return text;
}

TEST_F(EditorPaste, ALongLineIsBrokenAtItsLastBlankAndNothingIsLost) {
  const std::string hundred = words(17);  // 17 words of 5 letters and 16 blanks: 101 characters
  paste(hundred);
  EXPECT_EQ(line(0), words(13)) << "77 characters: the 14th word would pass column 80";
  EXPECT_EQ(line(0) + " " + line(1), hundred);
  EXPECT_EQ(line(2), "");
  EXPECT_EQ(state().currentLine, 1);
  EXPECT_EQ(state().cursorColumn, static_cast<int>(line(1).size()) + 1);
}

TEST_F(EditorPaste, TheRestOfTheLineFollowsThePaste) {
  buffer().setLineText(0, "Hallo Welt");
  buffer().setLineText(1, "darunter");
  editor().showWindow();
  putCursor(0, 7);
  paste("schöne ");
  EXPECT_EQ(line(0), "Hallo schöne Welt");
  EXPECT_EQ(line(1), "darunter");
  EXPECT_EQ(state().cursorColumn, 14);

  // Line ends start new lines; the lines below move down.
  putCursor(0, 3);
  paste("X\nY\nZ");
  EXPECT_EQ(line(0), "HaX");
  EXPECT_EQ(line(1), "Y");
  EXPECT_EQ(line(2), "Zllo schöne Welt");
  EXPECT_EQ(line(3), "darunter");
  EXPECT_EQ(state().currentLine, 2);
  EXPECT_EQ(state().cursorColumn, 2);
}

TEST_F(EditorPaste, ContinuationLinesStartAtTheLeftMargin) {
  state().leftMargin = 5;
  state().rightMargin = 30;
  putCursor(0, 5);
  paste(words(8) + "\nneu");  // 47 characters, then a new paragraph
  EXPECT_EQ(line(0), "    Wort0 Wort1 Wort2 Wort3");
  EXPECT_EQ(line(1), "    Wort4 Wort5 Wort6 Wort7");
  EXPECT_EQ(line(2), "    neu");
}

TEST_F(EditorPaste, AWordLongerThanTheLineIsCutAtTheMargin) {
  state().rightMargin = 10;
  paste("abcdefghijklmnopqrstuvwxy");
  EXPECT_EQ(line(0), "abcdefghij");
  EXPECT_EQ(line(1), "klmnopqrst");
  EXPECT_EQ(line(2), "uvwxy");
}

TEST_F(EditorPaste, SixtyLinesGoInAndTheWindowFollowsTheCursor) {
  fillLines(buffer(), 0, 7);
  editor().showWindow();
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Eingefügt " + std::to_string(i) + "\n";
  paste(text);
  EXPECT_EQ(line(0), "Eingefügt 0");
  EXPECT_EQ(line(59), "Eingefügt 59");
  EXPECT_EQ(line(60), "Zeile 0");
  EXPECT_EQ(line(67), "Zeile 7");
  EXPECT_EQ(state().currentLine, 60);
  EXPECT_EQ(state().cursorRow, window().topRow + state().currentLine - state().topLine);
  EXPECT_LE(state().topLine, window().highestTopLine);
  EXPECT_GE(state().cursorRow, window().topRow);
  EXPECT_LE(state().cursorRow, window().bottomRow);
}

TEST_F(EditorPaste, APasteLargerThanTheRoomIsRefusedWhole) {
  fillLines(buffer(), 0, 8);
  editor().showWindow();
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Eingefügt " + std::to_string(i) + "\n";
  paste(text);  // 60 new lines and the 9 of the text: one too many
  for (int k = 0; k <= 8; ++k) EXPECT_EQ(line(k), "Zeile " + std::to_string(k));
  EXPECT_EQ(line(9), "");
  EXPECT_NE(message().find("68 Zeilen"), std::string::npos) << message();
  EXPECT_EQ(state().currentLine, 0);
  EXPECT_EQ(state().cursorColumn, 1);

  // Blank lines at the end may go: only text counts.
  buffer().setLineText(67, "");
  putCursor(66, 1);
  paste("a\nb");
  EXPECT_EQ(line(66), "a");
  EXPECT_EQ(line(67), "b");
  // But nothing pasted may run past the last line either.
  putCursor(67, 1);
  paste("c\nd");
  EXPECT_EQ(line(67), "b");
}

}  // namespace
}  // namespace zpa::test
