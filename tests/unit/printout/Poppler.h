#pragma once
// The poppler tools read the PDF documents back: their standard output.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestHost.h"

namespace zpa {

// tool is the command with its options; the file name follows, then extra (e.g. "-" for standard output).
inline std::string popplerOn(const std::string& tool, const std::filesystem::path& file,
                             const std::string& extra = "") {
  std::string output;
  FILE* pipe = ::popen((tool + " '" + file.string() + "' " + extra + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

// The same for a document in memory.
inline std::string poppler(const std::string& tool, const std::string& pdf, const std::string& extra = "") {
  test::TempDir dir;
  const auto file = dir.path / "document.pdf";
  std::ofstream(file, std::ios::binary) << pdf;
  return popplerOn(tool, file, extra);
}

// At the printer's 10 characters per inch (7.2 points), so that every column
// reads back where it was printed; column 1 of the printer is one in from the edge.
inline std::string pdftotext(const std::string& pdf) {
  return poppler("pdftotext -layout -fixed 7.2 -enc UTF-8", pdf, "-");
}
inline std::string pdfinfo(const std::string& pdf) {
  return poppler("pdfinfo", pdf);
}
inline std::string pdffonts(const std::string& pdf) {
  return poppler("pdffonts", pdf);
}

inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at <= text.size()) {
    auto end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

}  // namespace zpa
