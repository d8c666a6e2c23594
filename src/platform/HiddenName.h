#pragma once
// The names of the program's own files in a data directory: temporaries and
// journals, hidden (a leading point) so that no listing shows them and no DOS
// name can be one of them. Every writer makes its names here, and the start-up
// cleaning finds what a crash left through the same functions.

#include <optional>
#include <string>
#include <string_view>

namespace zpa {

inline constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";
inline constexpr std::string_view JOURNAL_SUFFIX = ".jnl";

// ".zpa-" + middle + suffix: a replacement's ".zpa-BRIEF.TXT.tmp", a journal's ".zpa-KUNDEN.ADR.jnl".
inline std::string hiddenName(std::string_view middle, std::string_view suffix) {
  constexpr std::string_view prefix = ".zpa-";
  std::string name;
  name.reserve(prefix.size() + middle.size() + suffix.size());
  name.append(prefix).append(middle).append(suffix);
  return name;
}

// The middle of a hidden name with that suffix; nothing for any other name.
inline std::optional<std::string> hiddenMiddle(std::string_view name, std::string_view suffix) {
  const std::string empty = hiddenName("", "");
  if (name.size() < empty.size() + suffix.size() || name.substr(0, empty.size()) != empty ||
      name.substr(name.size() - suffix.size()) != suffix) {
    return std::nullopt;
  }
  return std::string(name.substr(empty.size(), name.size() - empty.size() - suffix.size()));
}

// A name made by hiddenName with any suffix.
inline bool isHiddenName(std::string_view name) {
  const std::string empty = hiddenName("", "");
  return name.size() > empty.size() && name.substr(0, empty.size()) == empty;
}

}  // namespace zpa
