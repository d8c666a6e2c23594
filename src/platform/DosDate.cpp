#include "platform/DosDate.h"

#include <array>
#include <cstdio>

namespace zpa {

DosDate::DosDate(Host& host, int year, int month, int day) : host_(host), year_(1980), month_(1), day_(1) {
  // A date DOS would refuse starts the clock where a PC without one did.
  if (valid(year, month, day)) {
    year_ = year;
    month_ = month;
    day_ = day;
  }
}

std::string DosDate::text() const {
  std::array<char, 16> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%02d-%02d-%04d", month_, day_, year_);
  return buffer.data();
}

bool DosDate::set(int year, int month, int day) {
  if (!valid(year, month, day)) return false;
  year_ = year;
  month_ = month;
  day_ = day;
  host_.dateChanged(year, month, day);
  return true;
}

bool DosDate::valid(int year, int month, int day) {
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
  constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Inside 1980-2099 every fourth year is a leap year, 2000 included.
  const int last = DAYS[static_cast<std::size_t>(month - 1)] + (month == 2 && year % 4 == 0 ? 1 : 0);
  return day <= last;
}

}  // namespace zpa
