#pragma once
// The editor's Alt-key calculator: it takes numbers from the text, adds up a
// column, works out the tax of the sum, reckons on a line of its own in rows
// 23-25 and writes its result into the text with the point in the cursor
// column. The same keys insert today's date.

#include <cstdint>
#include <string_view>

#include "base/Configuration.h"
#include "dialog/DialogCore.h"
#include "dialog/FieldInput.h"
#include "dialog/MenuBar.h"
#include "dialog/MessageLine.h"
#include "editor/Editor.h"
#include "editor/EditorState.h"
#include "editor/TextBuffer.h"
#include "platform/Machine.h"

namespace zpa {

// The smallest and largest result "#######.##" can hold.
inline constexpr double LOWEST_RESULT = -999999.99;
inline constexpr double HIGHEST_RESULT = 9999999.99;
// What a division by zero gives: just too large, so the range check refuses it.
inline constexpr double DIVISION_BY_ZERO_RESULT = 10000000;

struct CalculatorContext : DialogContext {
  Editor& editor;
  EditorState& state;  // the editor's cursor
  const TextBuffer& buffer;
};

class Calculator {
 public:
  explicit Calculator(CalculatorContext collaborators) : c_(collaborators) {}

  // The editor calls this for every Alt+letter key (scan codes 16-50).
  void altKeyFunctions(std::uint8_t scan);

  // Kept for the whole run, also between visits of the editor.
  double resultRegister = 0;  // what "Wert =" shows and Alt-A writes
  double columnSum = 0;       // the last sum of Alt-S, for the tax of Alt-M

  // The functions of the keys.
  void sumColumn();            // Alt-S
  void taxOfSum();             // Alt-M
  void calculatorLine();       // Alt-R
  void takeNumber();           // Alt-P
  void writeResultAtCursor();  // Alt-A
  void insertDate();           // Alt-D

  // True when LOWEST_RESULT <= x <= HIGHEST_RESULT; otherwise message 14.
  bool checkResultRange(double x);
  // The number in the text line (0-67) that the cell at column (1-80) is
  // part of; the text buffer must hold the window (storeWindow).
  double readNumberAt(int line, int column) const;

 private:
  // Writes CP437 text from a cell in the current colour, never past column 80.
  void writeAt(int row, int column, std::string_view text);
  void writeUtf8At(int row, int column, std::string_view utf8);
  void drawCalculatorLine();
  // One reckoning on the drawn line: the value (Enter keeps it), the operator,
  // the number; a result in range goes into the register and the text. Esc ends it.
  void reckon();
  // The operator key for the calculator line, or 0 for Esc.
  std::uint8_t readOperator();

  CalculatorContext c_;
};

}  // namespace zpa
