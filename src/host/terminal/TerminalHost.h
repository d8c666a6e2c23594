#pragma once
// The office program's PC in a terminal: keys from the terminal, video memory
// drawn on it, the printer's bytes to the PrintDestination, signals and a lost
// terminal as the end of the run.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/terminal/CursesScreen.h"
#include "host/terminal/FrameWriter.h"
#include "host/terminal/KeyParser.h"
#include "host/terminal/TerminalCodes.h"
#include "host/terminal/Tty.h"
#include "platform/Console.h"
#include "platform/Host.h"
#include "host/printout/PrintDestination.h"

namespace zpa::terminal {

struct TerminalSettings {
  bool monochrome = false;    // draw as the monochrome adapter
  bool cursesOutput = false;  // ncurses' screen update instead of the frame writer
  int escDelayMs = 25;        // a lone Esc is the Esc key after this quiet time
};

class TerminalHost : public Host {
 public:
  TerminalHost(Tty& tty, TerminalCodes codes, PrintDestination printer, const TerminalSettings& settings);
  ~TerminalHost() override;

  // Raw mode, the alternate screen, keypad codes; asks a small terminal to grow.
  // May throw RunEnded when a signal arrives meanwhile.
  void start();
  // The screen to draw.
  void attach(const Console& console) { console_ = &console; }
  // Back to the terminal as it was: modes, cursor, main screen. Safe to call twice.
  void finish();
  // The program asked for a key at least once (so the user has seen its screen).
  bool everWaited() const { return everWaited_; }
  // At the end of the run: what the virtual printer still holds comes out, and
  // why printouts failed (one line each) is handed over to be shown.
  std::vector<std::string> finishPrinting() {
    printer_.finishPrinting();
    return printer_.takeNotes();
  }
  // The signal that ended the run (SIGHUP, SIGTERM, SIGINT, SIGQUIT), or 0.
  int endSignal() const { return endSignal_; }

  Key waitKey() override;
  std::optional<Key> pollKey() override;
  void beep() override;
  void tone(int hz, int ticks) override;
  void dateChanged(int year, int month, int day) override;
  int printerStatus(int port) override;
  int writePrinter(std::span<const std::uint8_t> bytes) override;
  int openPrinter(std::string_view jobName) override;
  int closePrinter() override;

 private:
  using Clock = std::chrono::steady_clock;
  std::string enterCodes() const;
  std::string leaveCodes() const;
  void serviceSignals();
  void readInput();
  void checkSize();
  void redrawAll(std::string prefix = {});
  void draw(std::string prefix = {});
  void drawNotice();
  void send(const std::string& bytes);

  Tty& tty_;
  TerminalCodes codes_;
  TerminalSettings settings_;
  FrameWriter writer_;
  std::unique_ptr<CursesScreen> curses_;
  KeyParser parser_;
  PrintDestination printer_;
  const Console* console_ = nullptr;
  TtySize size_;
  bool small_ = false;
  bool noticeShown_ = false;
  bool gone_ = false;
  bool started_ = false;
  bool finished_ = false;
  bool everWaited_ = false;
  int endSignal_ = 0;
  Clock::time_point lastByte_{};
  Clock::time_point lastDraw_{};
  Clock::time_point lastBell_{};
  Clock::time_point lastBeep_{};
  int emptyPolls_ = 0;  // polls in a row that found no key
};

}  // namespace zpa::terminal
