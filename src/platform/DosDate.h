#pragma once
// The DOS date, kept for the program alone: setting it never touches the
// computer's clock.

#include <string>

#include "platform/Host.h"

namespace zpa {

class DosDate {
 public:
  DosDate(Host& host, int year, int month, int day);
  int year() const { return year_; }
  int month() const { return month_; }
  int day() const { return day_; }
  // As DOS reports it: mm-dd-yyyy.
  std::string text() const;
  // Sets the date when DOS would accept it (1980-2099, a real calendar day)
  // and tells the host; false otherwise, and the date is unchanged.
  bool set(int year, int month, int day);
  static bool valid(int year, int month, int day);

 private:
  Host& host_;
  int year_, month_, day_;
};

}  // namespace zpa
