/*
 * Loads a screen's fields from a stored definition and moves the user through them until the mask
 * is confirmed or left. readMask must come before editMask, which starts afresh; resumeMask goes
 * on with the values, marks and bounds as they stand. Both run editingLoop, which edits one field
 * at a time, stores its text and lets the field's exit code choose the next field or the result.
 */
#include "dialog/Mask.h"

#include <algorithm>

#include "base/Messages.h"

namespace zpa {

void Mask::readMask(std::span<const std::int16_t> definition) {
  if (definition.empty()) {
    fieldCount = 0;
    return;
  }
  // A definition never has more than 20 fields; a short one is read as far as it goes.
  const auto available = static_cast<int>((definition.size() - 1) / 4);
  // The count is held to the fields really present: nine numbers hold (9 - 1) / 4 = 2 fields, even
  // if the first says 3.
  fieldCount = std::clamp<int>(definition[0], 0, std::min(MAX_MASK_FIELDS, available));
  for (int i = 1; i <= fieldCount; ++i) {
    const auto at = 1 + 4 * static_cast<std::size_t>(i - 1);
    descriptors[static_cast<std::size_t>(i)] =
        FieldDescriptor{definition[at], definition[at + 1], definition[at + 2], definition[at + 3]};
  }
}

void Mask::editMask() {
  firstField = 1;
  lastField = fieldCount;
  // Fields start as incomplete, so one not yet visited holds up PgUp, PgDn and End.
  for (int i = 1; i <= MAX_MASK_FIELDS; ++i) {
    maskValue[static_cast<std::size_t>(i)].clear();
    maskIncomplete[static_cast<std::size_t>(i)] = 1;
  }
  currentField = firstField;
  editingLoop();
}

void Mask::resumeMask() {
  editingLoop();
}

void Mask::editingLoop() {
  result = MASK_NONE;
  if (fieldCount < 1) {
    result = MASK_ESCAPE;
    return;
  }
  // Bounds a caller may have set by hand stay inside the definition.
  firstField = std::clamp(firstField, 1, fieldCount);
  // The order matters: std::clamp needs its lower bound not above the upper one, and firstField is
  // in range only after the line before.
  lastField = std::clamp(lastField, firstField, fieldCount);
  currentField = std::clamp(currentField, firstField, lastField);

  // Fields count from 1, so 0 can stand for "none open".
  const auto firstIncomplete = [this](int to) {
    for (int i = firstField; i <= to; ++i) {
      if (maskIncomplete[static_cast<std::size_t>(i)] == 1) return i;
    }
    return 0;
  };

  for (;;) {
    const auto current = static_cast<std::size_t>(currentField);
    fields_.editField(descriptors[current]);
    // Stored before the exit is looked at, so the field's text is kept on Esc and function keys
    // too.
    maskValue[current] = fields_.fieldText;
    maskIncomplete[current] = fields_.fieldIncomplete;

    bool confirm = false;
    switch (fields_.fieldExit) {
      case EXIT_ESCAPE:
        result = MASK_ESCAPE;
        return;
      case EXIT_FUNCTION_KEY:
        result = MASK_FUNCTION_KEY;
        return;
      case EXIT_HOME:
        currentField = firstField;
        break;
      case EXIT_PREVIOUS:
        if (currentField > firstField) --currentField;
        break;
      case EXIT_PAGE_UP:
      case EXIT_PAGE_DOWN:
        result = fields_.fieldExit == EXIT_PAGE_UP ? MASK_PAGE_UP : MASK_PAGE_DOWN;
        if (const int open = firstIncomplete(lastField); open != 0) {
          messages_.showMessage(msg::FIELD_NOT_COMPLETE);
          currentField = open;
          result = MASK_NONE;
        } else {
          confirm = true;
        }
        break;
      case EXIT_END:
        // The last field is not checked, as End leads to it anyway; with a single field nothing is
        // checked.
        if (const int open = firstIncomplete(lastField - 1); open != 0) {
          messages_.showMessage(msg::FIELD_NOT_COMPLETE);
          currentField = open;
        } else {
          currentField = lastField;
        }
        break;
      default:  // EXIT_NEXT
        if (currentField < lastField) {
          ++currentField;
        } else {
          result = MASK_DONE;
          confirm = true;
        }
        break;
    }
    if (confirm) {
      // Without a yes, editing goes on in the current field.
      messages_.showMessage(msg::ASK_ALL_CORRECT);
      if (messages_.answerYes == 1) return;
      result = MASK_NONE;
    }
  }
}

}  // namespace zpa
