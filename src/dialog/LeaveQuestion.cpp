/*
 * Asks a question on the message line and loops until a key gives one of the three answers, then
 * leaves the cursor and the message settings as it found them.
 */
#include "dialog/LeaveQuestion.h"

#include <algorithm>
#include <string>

#include "platform/Key.h"

namespace zpa {

LeaveAnswer askBeforeLeaving(Machine& pc, MessageLine& messages, const Configuration& configuration,
                             std::string_view question) {
  Console& console = pc.console;
  const int row = console.cursorRow();
  const int column = console.cursorColumn();
  const bool visible = console.cursorVisible();
  const int restoreCursor = messages.messageRestoreCursor;
  messages.setFreeText(question);
  // Set for this one message and put back right after it. The question has to be stored first, as
  // message 0 shows the free text.
  messages.messageRestoreCursor = 1;
  messages.showMessage(0);
  messages.messageRestoreCursor = restoreCursor;
  // The cursor waits behind the question, where the answer goes.
  const int answerColumn =
      std::min(MESSAGE_COLUMN + static_cast<int>(question.size()) + 1, MESSAGE_COLUMN + MESSAGE_WIDTH - 1);
  // A question that fills the line puts the cursor on the line's last cell instead of beyond it.
  console.locate(MESSAGE_ROW, answerColumn);
  console.showCursor(true);
  LeaveAnswer answer = LeaveAnswer::STAY;
  for (;;) {
    const Key key = pc.keyboard.wait();
    // Sorted out before the codes are compared, so that a scan code cannot pass for a letter.
    if (key.isExtended()) {
      if (configuration.beepOnMessage == 1) pc.speaker.beep();
      continue;
    }
    if (key.code == 'j' || key.code == 'J') {
      answer = LeaveAnswer::YES;
    } else if (key.code == 'n' || key.code == 'N') {
      answer = LeaveAnswer::NO;
    } else if (key.code == keys::ESC) {
      answer = LeaveAnswer::STAY;
    } else {
      if (configuration.beepOnMessage == 1) pc.speaker.beep();
      continue;
    }
    break;
  }
  messages.clearMessage();
  console.locate(row, column);
  console.showCursor(visible);
  return answer;
}

}  // namespace zpa
