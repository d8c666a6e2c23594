#pragma once
// DOS file names in a Linux directory: matched without regard to case, split
// into name and extension, and found by patterns with * and ?.

#include <string>
#include <string_view>
#include <utility>

namespace zpa::dosname {

char upper(char c);
bool equalNoCase(std::string_view a, std::string_view b);
// Directory order: without regard to case, and names that differ only in case by their bytes.
bool lessNoCase(const std::string& a, const std::string& b);
// Name and extension at the last point; no point: the extension is empty.
std::pair<std::string_view, std::string_view> split(std::string_view name);
// Name and extension matched separately ("*.TXT" finds brief.txt); "*" alone
// matches every name.
bool matches(std::string_view pattern, std::string_view name);
// Not empty, no path separator or NUL, no leading "." (so neither "." nor ".."
// nor a hidden file, our own among them).
bool valid(std::string_view name);

}  // namespace zpa::dosname
