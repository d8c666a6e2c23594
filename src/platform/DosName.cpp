#include "platform/DosName.h"

#include <algorithm>

namespace zpa::dosname {

namespace {

// One part (name or extension) of an 8.3 name against its pattern part: "*"
// takes the rest of the part, "?" one character or, past the end, nothing.
bool matchPart(std::string_view pattern, std::string_view part) {
  std::size_t j = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (j < part.size()) ++j;
      continue;
    }
    if (j >= part.size() || upper(p) != upper(part[j])) return false;
    ++j;
  }
  return j == part.size();
}

}  // namespace

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

bool lessNoCase(const std::string& a, const std::string& b) {
  const auto cmp = [](char x, char y) {
    return static_cast<unsigned char>(upper(x)) < static_cast<unsigned char>(upper(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), cmp)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), cmp)) return false;
  return a < b;
}

std::pair<std::string_view, std::string_view> split(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

bool matches(std::string_view pattern, std::string_view name) {
  if (pattern == "*") return true;  // what a user means by "*"; DOS's own "*" skips extensions
  const auto [patternName, patternExt] = split(pattern);
  const auto [baseName, ext] = split(name);
  return matchPart(patternName, baseName) && matchPart(patternExt, ext);
}

bool valid(std::string_view name) {
  if (name.empty() || name[0] == '.') return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace zpa::dosname
