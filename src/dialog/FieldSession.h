#pragma once
// The field editor's state during one editField call, shared by the editing
// keys (FieldInput.cpp) and the input that replaces or pastes a value
// (FieldReplacement.cpp). Nothing outside those two files uses it.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialog/FieldInput.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"
#include "platform/ScreenPageStore.h"

namespace zpa {

// One call of editField: the field's geometry, the cursor column and the
// insert mode. All writes stay inside first..last of the field's row.
class FieldSession {
 public:
  FieldSession(Machine& pc, MessageLine& messages, const ScreenPageStore& display,
               const FieldDescriptor& field, bool replaceOnType)
      : replaceOnType_(replaceOnType),
        console_(pc.console),
        keyboard_(pc.keyboard),
        speaker_(pc.speaker),
        messages_(messages),
        display_(display),
        flags_(field.flags),
        type_(fieldType(field.flags)),
        parameter_(fieldParameter(field.flags)) {
    row_ = std::clamp<int>(field.row, 1, SCREEN_ROWS);
    first_ = std::clamp<int>(field.column, 1, SCREEN_COLUMNS);
    last_ = first_ + std::clamp<int>(field.length, 1, SCREEN_COLUMNS - first_ + 1) - 1;
    column_ = first_;
  }

  void start();
  // Runs the key loop; returns the exit code and the field's result.
  void run(FieldEditor& out);

 private:
  enum class LoopState { CONTINUE, LEAVE_INCOMPLETE, LEAVE_COMPLETE };
  static constexpr std::uint8_t INVERSE = 0x70;

  std::uint8_t at(int column) const { return console_.charAt(row_, column); }
  void put(int column, std::uint8_t ch) { console_.setCell(row_, column, ch, INVERSE); }
  std::string fieldContent() const {
    std::string text;
    for (int c = first_; c <= last_; ++c) text.push_back(static_cast<char>(at(c)));
    return text;
  }
  void place() { console_.locate(row_, column_); }
  void show(int message) {
    messages_.showMessage(message);
    place();
  }
  void normalShape() { console_.setCursorShape(display_.normalCursor.start, display_.normalCursor.end); }
  void insertOff() {
    insertMode_ = false;
    normalShape();
  }
  bool has(std::int16_t flag) const { return (flags_ & flag) != 0; }

  void typeCharacter(std::uint8_t k);
  // FieldReplacement.cpp: the first key typed over the value shown, and pasted text.
  void typeOverValue(std::uint8_t k);
  void pasteText(std::string_view text);
  bool acceptedByNumber(std::uint8_t& k);
  void deleteAtCursor();
  void handleExtended(std::uint8_t scan, int& exitCode);
  LoopState leave(FieldEditor& out, int exitCode);

  // Set while the value shown on entry is still untouched and the first
  // printable key is to replace it.
  bool replaceOnType_;
  Console& console_;
  Keyboard& keyboard_;
  Speaker& speaker_;
  MessageLine& messages_;
  const ScreenPageStore& display_;
  std::int16_t flags_;
  int type_;
  int parameter_;
  int row_ = 1;
  int first_ = 1;
  int last_ = 1;
  int column_ = 1;  // the cursor's column in the field
  bool insertMode_ = false;
};

}  // namespace zpa
