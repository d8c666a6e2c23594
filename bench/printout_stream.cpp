// printout_stream PAGES FILE: lays out PAGES letter pages (68 lines each)
// through the virtual printer and writes them as one PDF to FILE; for whole-
// process time and peak memory (it prints its own peak resident size). The stream is made line by line, as
// the program sends it, so that it takes no memory of its own.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/printout/PdfPages.h"

namespace {

struct FileOutput : zpa::ByteOutput {
  bool write(std::span<const std::uint8_t> bytes) override {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  std::FILE* file = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: printout_stream PAGES FILE\n", stderr);
    return 2;
  }
  const int pages = std::atoi(argv[1]);
  FileOutput out;
  out.file = std::fopen(argv[2], "wb");
  if (!out.file || pages < 1) return 2;
  zpa::PdfPages pdf(zpa::Paper::A4, out, "zPA", pages);
  zpa::DotMatrixPrinter printer;
  auto send = [&](const std::string& text) {
    printer.feed({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, pdf);
  };
  send("\x1b@\x1bR\x02");
  for (int page = 1; page <= pages; ++page) {
    for (int line = 0; line < 68; ++line) {
      std::string text = "     Zeile " + std::to_string(line + 1) + " der Seite " + std::to_string(page) +
                         ": Gr\x81\xe1"
                         "e aus M\x81nchen, 12 St\x81"
                         "ck zu 3.45 DM";
      while (text.size() < 80) text += line % 3 == 0 ? " " : "x";
      if (line % 17 == 5) text.clear();
      send(text + "\r\n");
    }
    send("\x0c");
  }
  const bool ok = pdf.finish() && std::fclose(out.file) == 0;
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("%d pages, peak resident %ld KiB\n", pdf.pagesDrawn(), usage.ru_maxrss);
  return ok && pdf.pagesDrawn() == pages ? 0 : 1;
}
