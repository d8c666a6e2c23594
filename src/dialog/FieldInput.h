#pragma once
// editField: the one routine through which typed input is read. The screen is
// the field's buffer.

#include <cstdint>
#include <string>

#include "base/Settings.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"
#include "platform/ScreenPageStore.h"

namespace zpa {

enum FieldType : std::int16_t {
  FREE_TEXT = 1,
  NUMBER = 2,
  FREE_TEXT_B = 3,
  YES_NO = 4,
  DIGITS = 5,
  LETTER_RANGE = 6,
  FILE_PATTERN = 7,
  FILE_NAME = 8,
};

// FieldFlags bits; the type is (flags & 7) + 1, the parameter (flags & 0x7F00) / 256.
inline constexpr std::int16_t MANDATORY = 8;
inline constexpr std::int16_t KEEP_AS_TYPED = 16;
inline constexpr std::int16_t FULL_FIELD = 32;
inline constexpr std::int16_t UPPER_CASE = 64;
inline constexpr std::int16_t MIN_ONE = 128;
// With FULL_FIELD: the last cell may stay blank (a postcode of four or five digits).
inline constexpr std::int16_t LAST_CELL_FREE = static_cast<std::int16_t>(0x8000);

constexpr int fieldType(std::int16_t flags) {
  return (flags & 7) + 1;
}
constexpr int fieldParameter(std::int16_t flags) {
  return (flags & 0x7F00) / 256;
}
// The flags word of a field of the given type, check bits and parameter.
constexpr std::int16_t fieldFlags(FieldType type, int checks = 0, int parameter = 0) {
  return static_cast<std::int16_t>((type - 1) | checks | parameter * 256);
}

enum FieldExit : int {
  EXIT_NONE = 0,
  EXIT_ESCAPE = 1,
  EXIT_FUNCTION_KEY = 2,
  EXIT_HOME = 3,
  EXIT_PREVIOUS = 4,
  EXIT_PAGE_UP = 5,
  EXIT_PAGE_DOWN = 6,
  EXIT_END = 7,
  EXIT_NEXT = 8,
};

struct FieldDescriptor {
  std::int16_t row = 0;
  std::int16_t column = 0;
  std::int16_t length = 0;
  std::int16_t flags = 0;
};

class FieldEditor {
 public:
  FieldEditor(Machine& pc, MessageLine& messages, const ScreenPageStore& display, const Settings& settings)
      : pc_(pc), messages_(messages), display_(display), settings_(settings) {}

  // Edits the field whose starting text stands on the screen.
  void editField(const FieldDescriptor& field);

  std::string fieldText;  // CP437
  int fieldExit = EXIT_NONE;
  int functionKeyNumber = 0;
  int fieldIncomplete = 0;

 private:
  Machine& pc_;
  MessageLine& messages_;
  const ScreenPageStore& display_;
  const Settings& settings_;
};

}  // namespace zpa
