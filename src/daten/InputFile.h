#pragma once
// Opening what a job reads: a file or standard input, with the reports of a
// file that cannot be read.

#include <cstdio>
#include <filesystem>
#include <memory>

#include "daten/Reports.h"

namespace zpa::daten {

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr && f != stdin) std::fclose(f);
  }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// "-" is standard input. A zPA file is found without regard to case, as the
// program finds it; opened, when given, tells the name it was found under.
// Nothing, reported, when the input cannot be read or is a directory.
InputFile openInput(const std::filesystem::path& path, Reports& report, bool zpaFile,
                    std::filesystem::path* opened = nullptr);

// The bytes of a text line kept, for a check and for the output; the rest of
// a longer line is only counted.
inline constexpr std::size_t MAX_LINE_BYTES = 4096;

}  // namespace zpa::daten
