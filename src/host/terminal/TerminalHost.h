#pragma once
// The office program's PC in a terminal: keys from the terminal, video memory
// drawn on it, the printer's bytes to the PrintDestination, signals and a lost
// terminal as the end of the run.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/printout/PrintDestination.h"
#include "host/terminal/Charset.h"
#include "host/terminal/FrameWriter.h"
#include "host/terminal/KeyParser.h"
#include "host/terminal/TerminalCodes.h"
#include "host/terminal/Tty.h"
#include "platform/Console.h"
#include "platform/Host.h"

namespace zpa::terminal {

// A lone Esc is the Esc key once the terminal has been quiet this long after
// it; until then it may be the start of a key sequence whose rest is still on
// its way (bench/terminal.md: how the figure was chosen).
inline constexpr int DEFAULT_ESC_DELAY_MS = 75;
// A wait for the printer or the print queue longer than this is said on the screen.
inline constexpr auto PRINTER_WAIT_NOTICE_AFTER = std::chrono::milliseconds(500);

struct TerminalSettings {
  bool monochrome = false;  // draw as the monochrome adapter
  int escDelayMs = DEFAULT_ESC_DELAY_MS;
  Charset charset = Charset::UTF8;  // what the terminal sends and shows
};

class TerminalHost : public Host {
 public:
  // printer: where printouts go; nothing to take the settings of the
  // environment at the first printout (for the spooler's default destination,
  // which takes asking lpstat: not worth delaying the first screen for).
  TerminalHost(Tty& tty, TerminalCodes codes, std::optional<PrintDestination> printer,
               std::filesystem::path dataDirectory, const TerminalSettings& settings);
  ~TerminalHost() override;

  // Raw mode, the alternate screen, keypad codes; asks a small terminal to grow.
  // May throw RunEnded when a signal arrives meanwhile.
  void start();
  // The screen to draw.
  void attach(const Console& console) { console_ = &console; }
  // The program ended itself: its last screen is drawn (the bottom rows moved
  // up, the cursor where the shell goes on), which stays on a terminal
  // without an alternate screen.
  void showEnd();
  // Back to the terminal as it was: modes, cursor, main screen. Safe to call twice.
  void finish();
  // The codes that give the terminal back, as finish() sends them.
  std::string resetCodes() const { return leaveCodes(); }
  // The program asked for a key at least once (so the user has seen its screen).
  bool everWaited() const { return everWaited_; }
  // At the end of the run: what the virtual printer still holds comes out, and
  // why printouts failed (one line each) is handed over to be shown.
  std::vector<std::string> finishPrinting() {
    if (!printer_) return {};
    printer_->finishPrinting();
    return printer_->takeNotes();
  }
  // The signal that ended the run (SIGHUP, SIGTERM, SIGINT, SIGQUIT), or 0.
  int endSignal() const { return endSignal_; }

  Key waitKey() override;
  // A key, or a paste where the terminal brackets pasted text.
  Input waitInput() override;
  // Returns at once: the terminal itself is looked at no more often than
  // every CHECK_INTERVAL, so a loop that polls between records or lines runs
  // at full speed; the screen is drawn every POLL_DRAW_INTERVAL meanwhile.
  std::optional<Key> pollKey() override;
  // Draws the screen and sleeps until a key or a signal arrives, at most
  // IDLE_WAIT_MS: a loop of these costs next to no processor time.
  std::optional<Key> pollKeyIdle() override;
  void beep() override;
  void tone(int hz, int ticks) override;
  void dateChanged(int year, int month, int day) override;
  int printerStatus(int port) override;
  int writePrinter(std::span<const std::uint8_t> bytes) override;
  int openPrinter(PrinterJob job, std::string_view jobName) override;
  int closePrinter() override;
  std::string printoutDelivered(int width) override;

 private:
  using Clock = std::chrono::steady_clock;
  std::string enterCodes() const;
  std::string leaveCodes() const;
  void serviceSignals();
  void serviceSignals(const TtySignals& signals);
  // Asked every few milliseconds while a printer, the print queue or one of
  // its programs keeps the program waiting: after a moment the wait is said on
  // row 25; Esc gives it up, and so do a signal and a lost terminal, which are
  // acted on when the printer call returns (endPrinterWait).
  bool printerWaitGivenUp();
  void endPrinterWait();
  // Acts on what woke a wait: input is read, signals served, an expired Esc delay decided.
  void handleWake(Tty::Wake wake);
  // The Esc delay left in milliseconds while the parser waits for more; -1 when it does not.
  int escDelayLeft() const;
  Input wait(bool pasteWanted);
  // The next key (or paste, when wanted); a paste not wanted and a character
  // without a stand-in ring the bell; while the window is too small, keys are
  // discarded with the bell.
  std::optional<Input> takeInput(bool pasteWanted);
  std::optional<Key> takeKey();
  // Where printouts go, taken from the environment at the first use when not given.
  PrintDestination& printer();
  void readInput();
  void checkSize();
  void redrawAll(const std::string& prefix = {});
  void draw(const std::string& prefix = {});
  void drawNotice();
  void send(const std::string& bytes);

  Tty& tty_;
  TerminalCodes codes_;
  TerminalSettings settings_;
  FrameWriter writer_;
  KeyParser parser_;
  std::optional<PrintDestination> printer_;
  std::filesystem::path dataDirectory_;
  const Console* console_ = nullptr;
  TtySize size_;
  bool small_ = false;
  bool noticeShown_ = false;
  bool gone_ = false;
  bool started_ = false;
  bool finished_ = false;
  bool everWaited_ = false;
  int endSignal_ = 0;
  std::optional<Clock::time_point> printerWaitSince_;
  bool printerWaitShown_ = false;
  // An Esc (or a hang-up) has given the wait up: every later ask of the same
  // wait is told so too, until the wait ends.
  bool printerWaitGivenUp_ = false;
  TtySignals pendingSignals_{};
  Clock::time_point lastByte_{};
  Clock::time_point lastDraw_{};
  Clock::time_point lastBell_{};
  Clock::time_point lastBeep_{};
  Clock::time_point nextCheck_{};  // pollKey looks at the terminal again from then on
};

}  // namespace zpa::terminal
