#include "platform/TextFormat.h"

namespace zpa {

namespace {
// Three fill characters in a row tell a ruler line from a line of text.
constexpr char RULER_SIGN_CHARS[] = {RULER_FILL, RULER_FILL, RULER_FILL};
constexpr std::string_view RULER_SIGN(RULER_SIGN_CHARS, 3);
}  // namespace

std::optional<std::string_view> rulerOfFirstLine(std::string_view line) {
  const auto start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  line.remove_prefix(start);
  const std::string_view item = line.substr(0, line.find(','));
  if (item.find(RULER_SIGN) == std::string_view::npos) return std::nullopt;
  return item;
}

}  // namespace zpa
