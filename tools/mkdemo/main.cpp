// mkdemo: writes the demo data files into a directory. A file that is already
// there is left alone, so the user's own data are never overwritten.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "DemoFiles.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string_view(argv[1]) == "--help") {
    std::cerr << "Usage: mkdemo DIRECTORY\nWrites CONFIG.ZPA, the standard record files, STANDARD.TAB and "
                 "DRUCKER.ZPA of the demo data directory; existing files are kept.\n";
    return argc == 2 ? EXIT_SUCCESS : 2;
  }
  const std::filesystem::path directory = argv[1];
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    std::cerr << "mkdemo: cannot create " << directory.string() << ": " << error.message() << '\n';
    return EXIT_FAILURE;
  }
  int status = EXIT_SUCCESS;
  for (const zpa::tools::DemoFile& file : zpa::tools::demoFiles()) {
    const std::filesystem::path path = directory / file.name;
    if (std::filesystem::exists(path, error)) {
      std::cerr << "mkdemo: " << path.string() << " exists, kept as it is\n";
      continue;
    }
    // Written beside and renamed, so a failed run leaves no half file that a
    // later run would keep as the user's own.
    const std::filesystem::path temporary = directory / ("." + file.name + ".tmp");
    bool written = false;
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out.write(file.bytes.data(), static_cast<std::streamsize>(file.bytes.size()));
      written = static_cast<bool>(out.flush());
    }
    if (written) std::filesystem::rename(temporary, path, error);
    if (!written || error) {
      std::filesystem::remove(temporary, error);
      std::cerr << "mkdemo: cannot write " << path.string() << '\n';
      status = EXIT_FAILURE;
    }
  }
  return status;
}
