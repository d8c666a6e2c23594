#pragma once
// The date prompt at start-up, when the DOS date is older than 1985.

#include "dialog/FieldInput.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"

namespace zpa {

class DatePrompt {
 public:
  DatePrompt(Machine& pc, MessageLine& messages, FieldEditor& fields)
      : pc_(pc), messages_(messages), fields_(fields) {}
  // True when the DOS date needs the prompt (its year is before 1985).
  bool needed() const;
  // Asks until a date is accepted and set.
  void askTodaysDate();

 private:
  Machine& pc_;
  MessageLine& messages_;
  FieldEditor& fields_;
};

}  // namespace zpa
