// mkpages: compiles screen designs (screens/README.md) into an image file of
// the screen page store, one page per design in the order given.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ImageFile.h"
#include "PageDesign.h"

namespace {

constexpr std::string_view USAGE =
    "Usage: mkpages -o OUTPUT [--segment N] [--offset N] DESIGN...\n"
    "Compiles the screen designs into one image file: page n is the n-th DESIGN.\n"
    "N is decimal or 0x hexadecimal; segment and offset default to 0.\n";

// Leaves word untouched on failure. stoul with base 0 accepts the 0x prefix and throws when there
// are no digits or the value is too large; the check on used refuses trailing characters such as
// "12x".
bool parseWord(std::string_view text, std::uint16_t& word) {
  try {
    std::size_t used = 0;
    const unsigned long value = std::stoul(std::string(text), &used, 0);
    if (used != text.size() || value > 0xFFFF) return false;
    word = static_cast<std::uint16_t>(value);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool readFile(const std::string& path, std::string& contents) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // An empty file yields empty contents and counts as read; compilePage then reports the missing
  // %text block.
  std::ostringstream buffer;
  buffer << in.rdbuf();
  contents = buffer.str();
  return !in.bad();
}

// Writes beside the target and renames, so that a failed run leaves no half file.
bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  const std::string temporary = path + ".tmp";
  {
    // The inner block closes the stream before the rename. The flush comes first so that a write
    // error shows while it can still be returned.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::vector<std::string> designs;
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // An option without its value fails the tests below and ends in the bad option branch.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--help" || arg == "-h") {
      std::cout << USAGE;
      return EXIT_SUCCESS;
    } else if (arg == "-o" && hasValue) {
      output = args[++i];
    } else if ((arg == "--segment" && hasValue && parseWord(args[i + 1], segment)) ||
               (arg == "--offset" && hasValue && parseWord(args[i + 1], offset))) {
      // parseWord has already stored the value inside the condition, so only the index is left to
      // move past it.
      ++i;
    } else if (!arg.empty() && arg.front() == '-') {
      std::cerr << "mkpages: bad option or value: " << arg << "\n" << USAGE;
      return 2;
    } else {
      designs.emplace_back(arg);
    }
  }
  if (output.empty() || designs.empty()) {
    std::cerr << USAGE;
    return 2;
  }

  std::vector<zpa::tools::ScreenImage> pages;
  bool failed = false;
  // Goes on after a bad design, so one run shows the errors of all of them.
  for (const std::string& path : designs) {
    std::string design;
    if (!readFile(path, design)) {
      std::cerr << path << ": cannot read the file\n";
      failed = true;
      continue;
    }
    const zpa::tools::CompiledPage page = zpa::tools::compilePage(design);
    for (const zpa::tools::Diagnostic& error : page.errors) {
      std::cerr << path;
      if (error.line > 0) std::cerr << ':' << error.line;
      if (error.column > 0) std::cerr << ':' << error.column;
      std::cerr << ": error: " << error.message << '\n';
    }
    failed = failed || !page.errors.empty();
    // Pages are added even when they have errors; the check of failed after the loop keeps them
    // from being written.
    pages.push_back(page.image);
  }
  if (failed) return EXIT_FAILURE;

  const auto bytes = zpa::tools::imageFile(pages, segment, offset);
  // There is at least one page here, so only the size can be refused: 16 pages take 64000 bytes,
  // 17 would take 68000, above the limit of 65535.
  if (!bytes) {
    std::cerr << "mkpages: " << pages.size() << " pages do not fit the 16-bit length word (at most 16)\n";
    return EXIT_FAILURE;
  }
  if (!writeFile(output, *bytes)) {
    std::cerr << "mkpages: cannot write " << output << '\n';
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
