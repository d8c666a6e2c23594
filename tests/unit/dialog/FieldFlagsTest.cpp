#include <gtest/gtest.h>

#include <cstdint>

#include "dialog/FieldInput.h"

namespace zpa {
namespace {

struct FlagsCase {
  FieldType type;
  int checks;
  int parameter;
  std::int16_t word;  // as the stored definitions hold it
};

// Words from the forms and the fields their callers define, among them the
// two highest parameters in use.
constexpr FlagsCase CASES[] = {
    {FREE_TEXT, 0, 0, 0},
    {FREE_TEXT, MANDATORY, 0, 8},
    {NUMBER, KEEP_AS_TYPED | FULL_FIELD, 0, 49},
    {NUMBER, MANDATORY, 2, 521},
    {NUMBER, MANDATORY, 4, 1033},
    {YES_NO, MANDATORY, 0, 11},
    {DIGITS, MANDATORY, 4, 1036},
    {DIGITS, MANDATORY | MIN_ONE, 6, 1676},
    {FILE_PATTERN, MANDATORY | UPPER_CASE, 0, 78},
    {FILE_NAME, MANDATORY | UPPER_CASE, 0, 79},
    {LETTER_RANGE, 0, 127, 0x7F05},
};

TEST(FieldFlags, AWordIsBuiltFromTypeChecksAndParameterAndDecodesBack) {
  for (const FlagsCase& c : CASES) {
    SCOPED_TRACE(c.word);
    const std::int16_t word = fieldFlags(c.type, c.checks, c.parameter);
    EXPECT_EQ(word, c.word);
    EXPECT_EQ(fieldType(word), c.type);
    EXPECT_EQ(fieldParameter(word), c.parameter);
    EXPECT_EQ(word & (MANDATORY | KEEP_AS_TYPED | FULL_FIELD | UPPER_CASE | MIN_ONE), c.checks);
  }
}

}  // namespace
}  // namespace zpa
