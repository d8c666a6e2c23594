#pragma once
// Masks: the ordered fields of one input screen, and the mask editor.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "dialog/FieldInput.h"

namespace zpa {

inline constexpr int MAX_MASK_FIELDS = 20;

enum MaskResult : int {
  MASK_NONE = 0,
  MASK_DONE = 1,
  MASK_PAGE_DOWN = 2,
  MASK_PAGE_UP = 3,
  MASK_FUNCTION_KEY = 4,
  MASK_ESCAPE = 5,
};

class Mask {
 public:
  Mask(FieldEditor& fields, MessageLine& messages) : fields_(fields), messages_(messages) {}

  // Reads a stored definition: count, then row, column, length, flags per field.
  void readMask(std::span<const std::int16_t> definition);
  void editMask();
  void resumeMask();

  int fieldCount = 0;
  std::array<FieldDescriptor, MAX_MASK_FIELDS + 1> descriptors{};  // 1-based
  std::array<std::string, MAX_MASK_FIELDS + 1> maskValue{};        // 1-based
  std::array<int, MAX_MASK_FIELDS + 1> maskIncomplete{};           // 1-based
  int firstField = 1;
  int lastField = 0;
  int currentField = 1;
  int result = MASK_NONE;

 private:
  void editingLoop();
  FieldEditor& fields_;
  MessageLine& messages_;
};

}  // namespace zpa
