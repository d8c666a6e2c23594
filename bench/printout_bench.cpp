// Printouts through the virtual dot-matrix printer into PDF, in-process: a
// one-page letter of 68 lines, a stream of 1000 such pages, and the layout
// alone. The PDF goes to memory and is counted, not kept.
#include <benchmark/benchmark.h>

#include <string>

#include "host/printout/PdfPages.h"

namespace {

using namespace zpa;

struct CountingOutput : ByteOutput {
  bool write(std::span<const std::uint8_t> bytes) override {
    size += bytes.size();
    return true;
  }
  std::size_t size = 0;
};

struct NoSink : PageSink {
  void takePage(const PrintedPage& page) override { glyphs += page.glyphs.size(); }
  std::size_t glyphs = 0;
};

// A full letter page as zPA sends it: 68 lines of up to 80 characters with
// umlauts, CR LF after each, a form feed at the end; control strings first.
std::string letterPage(int number) {
  std::string page = "\x1b@\x1bR\x02\x1bx\x01";
  for (int line = 0; line < 68; ++line) {
    std::string text = "     Zeile " + std::to_string(line + 1) + " der Seite " + std::to_string(number) +
                       ": Gr\x81\xe1"
                       "e aus M\x81nchen, 12 St\x81"
                       "ck zu 3.45 DM";
    while (text.size() < 80) text += line % 3 == 0 ? " " : "x";
    if (line % 17 == 5) text = "";
    page += text + "\r\n";
  }
  return page + "\x0c";
}

std::span<const std::uint8_t> bytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void BM_LetterPageToPdf(benchmark::State& state) {
  const std::string page = letterPage(1);
  std::size_t size = 0;
  for (auto _ : state) {
    CountingOutput out;
    PdfPages pdf(Paper::A4, out, "zPA", 1000);
    DotMatrixPrinter printer;
    printer.feed(bytesOf(page), pdf);
    pdf.finish();
    size = out.size;
  }
  state.counters["pages/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pdf_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_LetterPageToPdf)->Unit(benchmark::kMillisecond);

void BM_ThousandPageStreamToPdf(benchmark::State& state) {
  std::string stream;
  for (int n = 1; n <= 1000; ++n) stream += letterPage(n);
  std::size_t size = 0;
  for (auto _ : state) {
    CountingOutput out;
    PdfPages pdf(Paper::A4, out, "zPA", 1000);
    DotMatrixPrinter printer;
    printer.feed(bytesOf(stream), pdf);
    pdf.finish();
    size = out.size;
    if (pdf.pagesDrawn() != 1000) state.SkipWithError("not 1000 pages");
  }
  state.counters["pages/s"] =
      benchmark::Counter(1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["pdf_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ThousandPageStreamToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LayoutOnly(benchmark::State& state) {
  std::string stream;
  for (int n = 1; n <= 100; ++n) stream += letterPage(n);
  for (auto _ : state) {
    NoSink sink;
    DotMatrixPrinter printer;
    printer.feed(bytesOf(stream), sink);
    benchmark::DoNotOptimize(sink.glyphs);
  }
  state.counters["pages/s"] =
      benchmark::Counter(100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size() * state.iterations()));
}
BENCHMARK(BM_LayoutOnly)->Unit(benchmark::kMillisecond);

}  // namespace
