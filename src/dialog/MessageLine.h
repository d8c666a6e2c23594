#pragma once
// The message table of 61 messages and the message line (row 21, columns 12-77).

#include <array>
#include <string>
#include <string_view>

#include "base/Configuration.h"
#include "platform/Machine.h"

namespace zpa {

enum class MessageKind { PLAIN, QUESTION, WAIT_KEY };

inline constexpr int MESSAGE_ROW = 21;
inline constexpr int MESSAGE_COLUMN = 12;
inline constexpr int MESSAGE_WIDTH = 66;
inline constexpr int MESSAGE_COUNT = 61;

struct Message {
  std::string text;  // CP437
  MessageKind kind = MessageKind::PLAIN;
};

class MessageLine {
 public:
  MessageLine(Machine& pc, const Configuration& configuration) : pc_(pc), configuration_(configuration) {}

  void loadMessages();
  // Shows message n (0-60); a QUESTION returns after the answer (answerYes),
  // a WAIT_KEY after a key.
  void showMessage(int n);
  void clearMessage();
  // Selects the colours of attribute number n (1-6, anything else as 1).
  void setAttribute(int n);
  // Message 0, the free text; CP437.
  void setFreeText(std::string_view text) { table_[0].text = std::string(text); }
  const Message& message(int n) const { return table_.at(static_cast<std::size_t>(n)); }

  int messageShown = 0;
  int answerYes = 0;
  int messageRestoreAttribute = 1;
  int messageRestoreCursor = 1;

 private:
  void answerQuestion();
  Machine& pc_;
  const Configuration& configuration_;
  std::array<Message, MESSAGE_COUNT> table_{};
};

}  // namespace zpa
