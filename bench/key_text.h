#pragma once
// The key notation of the pseudo-terminal drivers here: \r \n \e \t \\ and
// \xNN stand for their bytes, every other character for itself.

#include <cstdlib>
#include <string>

inline std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out.push_back(s[i]);
      continue;
    }
    const char c = s[++i];
    if (c == 'r')
      out.push_back('\r');
    else if (c == 'n')
      out.push_back('\n');
    else if (c == 'e')
      out.push_back('\x1b');
    else if (c == 't')
      out.push_back('\t');
    else if (c == 'x' && i + 2 < s.size() + 1) {
      out.push_back(static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}
