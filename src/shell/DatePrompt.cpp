#include "shell/DatePrompt.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/Messages.h"
#include "codepage/Cp437.h"

namespace zpa {

namespace {

constexpr std::string_view PROMPT = "Bitte geben Sie das heutige Datum ein (tt.mm.jjjj) :";
constexpr FieldDescriptor DATE_FIELD{21, 65, 10, fieldFlags(FREE_TEXT)};  // right of the prompt
// Dates before this year count as a PC whose clock was never set. The whole
// year is compared, so dates from 2000 on pass.
constexpr int FIRST_CURRENT_YEAR = 1985;

std::optional<int> digitsOf(std::string_view text, std::size_t minimum, std::size_t maximum) {
  if (text.size() < minimum || text.size() > maximum) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

struct TypedDate {
  int year = 0;
  int month = 0;
  int day = 0;
};

// Day, point, month, point, year: one or two digits for day and month, two or
// four for the year, where two digits mean 19xx.
std::optional<TypedDate> parseDate(std::string_view typed) {
  const auto p1 = typed.find('.');
  if (p1 == std::string_view::npos) return std::nullopt;
  const auto p2 = typed.find('.', p1 + 1);
  if (p2 == std::string_view::npos) return std::nullopt;
  const auto day = digitsOf(typed.substr(0, p1), 1, 2);
  const auto month = digitsOf(typed.substr(p1 + 1, p2 - p1 - 1), 1, 2);
  const std::string_view yearText = typed.substr(p2 + 1);
  if (!day || !month || (yearText.size() != 2 && yearText.size() != 4)) return std::nullopt;
  const auto year = digitsOf(yearText, 2, 4);
  if (!year) return std::nullopt;
  return TypedDate{yearText.size() == 2 ? 1900 + *year : *year, *month, *day};
}

}  // namespace

bool DatePrompt::needed() const {
  return pc_.date.year() < FIRST_CURRENT_YEAR;
}

void DatePrompt::askTodaysDate() {
  messages_.setFreeText(cp437(PROMPT));
  messages_.showMessage(msg::FREE_TEXT);
  // The first key typed into the field must not blank the prompt.
  messages_.messageShown = 0;
  for (;;) {
    // Every exit key submits the text, Esc and the cursor keys as well as Enter.
    fields_.editField(DATE_FIELD);
    const auto date = parseDate(fields_.fieldText);
    // Set first, then read back, as DOS is asked: a day the calendar lacks is refused
    // by the set, a year from before the clock's time by the check after it.
    if (date && pc_.date.set(date->year, date->month, date->day) && pc_.date.year() >= FIRST_CURRENT_YEAR) {
      break;
    }
    pc_.speaker.beep();
    pc_.speaker.beep();
  }
  messages_.messageShown = 1;
}

}  // namespace zpa
