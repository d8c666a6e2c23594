// Alt-R: one of the four operations on the calculator line in rows 23-25,
// which belong to the editor header the rest of the time.

#include "base/Messages.h"
#include "base/NumberPattern.h"
#include "calculator/Calculator.h"
#include "platform/Key.h"

namespace zpa {

namespace {

constexpr FieldDescriptor VALUE_FIELD{23, 26, 12, fieldFlags(NUMBER, MANDATORY, 4)};  // 4 decimals
constexpr FieldDescriptor INPUT_FIELD{25, 26, 12, fieldFlags(NUMBER, MANDATORY, 4)};
constexpr int OPERATOR_ROW = 24;
constexpr int OPERATOR_COLUMN = 26;
constexpr std::uint8_t OPERATOR_HIGHLIGHT = 112;
constexpr int VALUE_POSITIONS = 7;  // "#######.####"
constexpr int VALUE_DECIMALS = 4;

bool isOperator(std::uint8_t c) {
  return c == '+' || c == '-' || c == '*' || c == '/';
}

double apply(std::uint8_t op, double x, double y) {
  switch (op) {
    case '+':
      return x + y;
    case '-':
      return x - y;
    case '*':
      return x * y;
    default:
      return y == 0 ? DIVISION_BY_ZERO_RESULT : x / y;
  }
}

}  // namespace

void Calculator::calculatorLine() {
  Console& console = c_.pc.console;
  // The editing fields set the normal cursor; the editor's insert shape comes back afterwards.
  const int shapeStart = console.cursorStart();
  const int shapeEnd = console.cursorEnd();
  drawCalculatorLine();
  reckon();
  console.color(7, 0);
  c_.menuBar.clearBottomRows();
  c_.editor.drawEditorHeader();
  console.setCursorShape(shapeStart, shapeEnd);
}

void Calculator::drawCalculatorLine() {
  Console& console = c_.pc.console;
  console.color(7, 0);
  c_.menuBar.clearBottomRows();
  writeUtf8At(23, 2, "Rechnen :");
  writeUtf8At(23, 19, "Wert =");
  writeAt(23, 26, formatPicture(resultRegister, VALUE_POSITIONS, VALUE_DECIMALS));
  writeUtf8At(24, 14, "Rechenart =     + - * /  (ohne <ENTER>)");
  writeUtf8At(25, 16, "Eingabe =");
  console.color(0, 7);
  writeUtf8At(25, 56, "<ESC>");
  console.color(7, 0);
  writeUtf8At(25, 62, "Rechnen abbrechen");
}

void Calculator::reckon() {
  FieldEditor& fields = c_.fields;
  // The value shown is the field's starting text: Enter keeps it.
  fields.editField(VALUE_FIELD);
  if (fields.fieldExit == EXIT_ESCAPE) return;
  resultRegister = leadingNumber(fields.fieldText);

  const std::uint8_t op = readOperator();
  if (op == 0) return;

  fields.editField(INPUT_FIELD);  // blank since the rows were cleared
  if (fields.fieldExit == EXIT_ESCAPE) return;
  const double result = apply(op, resultRegister, leadingNumber(fields.fieldText));
  if (checkResultRange(result)) {
    resultRegister = result;
    writeResultAtCursor();
  }
}

std::uint8_t Calculator::readOperator() {
  Console& console = c_.pc.console;
  console.setAttrAt(OPERATOR_ROW, OPERATOR_COLUMN, OPERATOR_HIGHLIGHT);
  console.locate(OPERATOR_ROW, OPERATOR_COLUMN);
  console.showCursor(true);
  for (;;) {
    const Key key = c_.pc.keyboard.wait();
    if (!key.isExtended() && isOperator(key.code)) {
      console.setCell(OPERATOR_ROW, OPERATOR_COLUMN, key.code, 7);
      return key.code;
    }
    if (!key.isExtended() && key.code == keys::ESC) return 0;
    c_.messages.showMessage(msg::CHARACTER_NOT_ALLOWED);
  }
}

}  // namespace zpa
