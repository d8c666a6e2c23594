/*
 * Builds the title from the last non-empty file name and the local time read at each call.
 */
#include "host/printout/JobTitle.h"

#include <cstdio>
#include <ctime>

#include "codepage/Cp437.h"

namespace zpa {

void JobTitle::name(std::string_view textFile) {
  if (!textFile.empty()) textFile_ = toUtf8(textFile);
}

std::string JobTitle::now() const {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char text[64];
  // tm_mon runs from 0 and tm_year from 1900, so 11 and 126 print as 12 and 2026.
  std::snprintf(text, sizeof text, "Ausdruck vom %02d.%02d.%04d %02d:%02d", t.tm_mday, t.tm_mon + 1,
                t.tm_year + 1900, t.tm_hour, t.tm_min);
  return "zPA: " + (textFile_.empty() ? std::string() : textFile_ + ", ") + text;
}

}  // namespace zpa
