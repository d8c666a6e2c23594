// The terminal's frame, in-process: what zpaprg does between a key and the
// first byte of its answer. The screen is the editor's (text on the window's
// colour, the status line with the column); a typed character changes the
// character's cell and the column's digits.
//
//   BM_FrameOfATypedCharacter  the video memory read into a frame and the bytes
//                              of the change (about 14 of them)
//   BM_FrameFromConsole        the video memory read into a frame, alone
//   BM_WholeScreen             every cell sent again (the start, a redraw)

#include <benchmark/benchmark.h>

#include <string>

#include "host/terminal/FrameWriter.h"
#include "platform/Console.h"
#include "platform/Memory.h"

namespace zpa::terminal {
namespace {

constexpr int STATUS_ROW = 25;
constexpr int COLUMN_DIGITS = 25;

// An editor-like screen: ruler, text window, message frame, the two menu rows.
void drawEditor(Console& console) {
  console.color(7, 1);
  console.clearScreen();
  for (int r = 2; r <= 19; ++r) {
    console.locate(r, 1);
    console.print("Zeile " + std::to_string(r) + ": Sehr geehrte Damen und Herren, vielen Dank.");
  }
  console.color(0, 7);
  console.locate(STATUS_ROW, 1);
  console.print(
      "Textzeile:  1  Spalte:  1                            <ESC> zur\x81"
      "ck zum Textmen\x81");
  console.locate(2, 1);
}

struct Editor {
  Memory memory;
  Console console{memory};
  TerminalCodes codes = TerminalCodes::xterm();
  FrameWriter writer{codes, false};
  int column = 1;

  Editor() {
    drawEditor(console);
    benchmark::DoNotOptimize(writer.update(FrameView::ofConsole(console)));
  }
  // One key: the character at the cursor, the column in the status line, the cursor one on.
  void type() {
    console.setCell(2, column, static_cast<std::uint8_t>('a' + column % 26), 0x17);
    column = column % 70 + 1;
    const std::string digits = (column < 10 ? " " : "") + std::to_string(column);
    for (int i = 0; i < 2; ++i) {
      console.setCell(STATUS_ROW, COLUMN_DIGITS + i,
                      static_cast<std::uint8_t>(digits[static_cast<std::size_t>(i)]), 0x70);
    }
    console.locate(2, column);
  }
};

void BM_FrameOfATypedCharacter(benchmark::State& state) {
  Editor e;
  std::size_t bytes = 0;
  for (auto _ : state) {
    e.type();
    const std::string out = e.writer.update(FrameView::ofConsole(e.console));
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameOfATypedCharacter);

void BM_FrameFromConsole(benchmark::State& state) {
  Editor e;
  for (auto _ : state) {
    Frame f = Frame::fromConsole(e.console);
    benchmark::DoNotOptimize(f.cells.data());
  }
}
BENCHMARK(BM_FrameFromConsole);

void BM_WholeScreen(benchmark::State& state) {
  Editor e;
  for (auto _ : state) {
    e.writer.invalidate();
    const std::string out = e.writer.update(FrameView::ofConsole(e.console));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_WholeScreen);

}  // namespace
}  // namespace zpa::terminal
