#include "host/printout/PrintoutNames.h"

#include <dirent.h>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace zpa {

namespace {

// The highest number of DRUCKnnn.PDF: three digits, so that the name stays
// eight characters.
constexpr int MAX_NUMBER = 999;
// Names offered after the ones the directory showed taken: only another
// program printing into the same directory at the same time takes one of them.
constexpr int MAX_RACES = 1000;
constexpr std::size_t MAX_DIGITS = 9;

struct TakenNames {
  int highest = 0;
  std::bitset<MAX_NUMBER + 1> numbers;  // DRUCKnnn.PDF: the numbers up to 999 taken
};

// The number in name between prefix and suffix, or -1.
int numberIn(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
    return -1;
  const std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.size() > MAX_DIGITS) return -1;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// One look at the directory. DRUCKnnn.PDF is matched in any case, as DOS
// names are; the timed names only as this program writes them.
TakenNames takenNames(const std::filesystem::path& directory, PrintoutNaming naming,
                      const std::string& prefix) {
  TakenNames taken;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) return taken;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    int n = -1;
    if (naming == PrintoutNaming::NUMBERED) {
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      n = numberIn(name, "DRUCK", ".PDF");
      if (name.size() > 5 + 6 + 4) n = -1;  // more than six digits: not one of ours
    } else {
      n = numberIn(name, prefix, ".pdf");
    }
    if (n < 0) continue;
    taken.highest = std::max(taken.highest, n);
    if (n <= MAX_NUMBER) taken.numbers.set(static_cast<std::size_t>(n));
  }
  return taken;
}

std::string timedPrefix(const std::tm& t) {
  char text[64];
  std::snprintf(text, sizeof text, "zpa-%04d-%02d-%02d-%02d%02d%02d-", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

std::string numbered(const std::string& prefix, int n, const char* suffix) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", n);
  return prefix + digits + suffix;
}

}  // namespace

PlacedName placeUnderFreeName(const std::filesystem::path& directory, PrintoutNaming naming,
                              const std::tm& time, const PlaceUnder& place) {
  const bool timed = naming == PrintoutNaming::TIMED;
  const std::string prefix = timed ? timedPrefix(time) : std::string("DRUCK");
  const TakenNames taken = takenNames(directory, naming, prefix);
  const auto offer = [&](int n, PlacedName& result) {
    result.name = directory / numbered(prefix, n, timed ? ".pdf" : ".PDF");
    result.error = place(result.name);
    return result.error != EEXIST;
  };
  PlacedName result;
  result.error = EEXIST;
  if (timed) {
    // A number per second, which sorts by time; past 999 in one second it
    // grows a digit.
    for (int n = taken.highest + 1; n <= taken.highest + MAX_RACES; ++n)
      if (offer(n, result)) return result;
    return result;
  }
  // The next number after the highest, so that the names sort by age; once
  // 999 is taken, the lowest free number.
  const int first = taken.highest < MAX_NUMBER ? taken.highest + 1 : 1;
  for (int tried = 0; tried < MAX_NUMBER; ++tried) {
    const int n = (first - 1 + tried) % MAX_NUMBER + 1;
    if (taken.numbers.test(static_cast<std::size_t>(n))) continue;
    if (offer(n, result)) return result;
  }
  result.name.clear();
  return result;
}

}  // namespace zpa
