#include "host/terminal/TerminalHost.h"

#include <signal.h>

#include <algorithm>
#include <string>

namespace zpa::terminal {

namespace {
constexpr auto POLL_DRAW_INTERVAL = std::chrono::milliseconds(50);
constexpr auto BEEP_LENGTH = std::chrono::milliseconds(250);
constexpr int BUSY_POLLS = 1000;        // empty polls in a row before polls wait
constexpr int IDLE_POLL_WAIT_MS = 5;
constexpr int RESIZE_WAIT_MS = 500;

// Cuts a UTF-8 line to at most width characters.
std::string clipped(const std::string& utf8, int width) {
  std::string out;
  int count = 0;
  for (char c : utf8) {
    const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    if (!continuation && ++count > width) break;
    out.push_back(c);
  }
  return out;
}
}  // namespace

TerminalHost::TerminalHost(Tty& tty, TerminalCodes codes, PrintDestination printer,
                           const TerminalSettings& settings)
    : tty_(tty),
      codes_(std::move(codes)),
      settings_(settings),
      writer_(codes_, settings.monochrome),
      printer_(std::move(printer)) {
  for (const auto& [bytes, key] : codes_.keySequences) parser_.addSequence(bytes, key);
}

TerminalHost::~TerminalHost() {
  finish();
}

void TerminalHost::start() {
  tty_.enterRawMode();
  started_ = true;
  if (settings_.cursesOutput) {
    curses_ =
        std::make_unique<CursesScreen>(codes_.name, tty_.outputFd(), tty_.inputFd(), settings_.monochrome);
    if (!curses_->ready()) curses_.reset();
    tty_.enterRawMode();
  }
  send(enterCodes());
  size_ = tty_.size();
  if (size_.rows < SCREEN_ROWS || size_.columns < SCREEN_COLUMNS) {
    small_ = true;
    // xterm's window-size control; terminals without it ignore it.
    send("\x1b[8;" + std::to_string(std::max(size_.rows, SCREEN_ROWS)) + ";" +
         std::to_string(std::max(size_.columns, SCREEN_COLUMNS)) + "t");
    const auto until = Clock::now() + std::chrono::milliseconds(RESIZE_WAIT_MS);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) break;
      const Tty::Wake w = tty_.wait(static_cast<int>(left));
      if (w == Tty::Wake::TIMEOUT) break;
      if (w == Tty::Wake::INPUT) readInput();
      if (w == Tty::Wake::SIGNAL) {
        serviceSignals();
        if (!small_) break;
      }
    }
  }
  checkSize();
  redrawAll();
}

std::string TerminalHost::enterCodes() const {
  std::string out;
  if (!curses_) out += codes_.enterAltScreen;
  out += codes_.keypadOn;
  return out;
}

std::string TerminalHost::leaveCodes() const {
  std::string out = codes_.sgr0;
  if (!codes_.cursorStyle.empty()) {
    out += codes_.cursorStyleReset.empty() ? TerminalCodes::expand(codes_.cursorStyle, 0)
                                           : codes_.cursorStyleReset;
  }
  out += codes_.cnorm + codes_.keypadOff;
  if (!curses_) out += codes_.exitAltScreen;
  return out;
}

void TerminalHost::finish() {
  if (finished_ || !started_) return;
  finished_ = true;
  if (!gone_) send(leaveCodes());
  if (curses_) curses_->end();
  tty_.restoreMode();
}

void TerminalHost::send(const std::string& bytes) {
  if (bytes.empty() || gone_) return;
  if (!tty_.write(bytes)) gone_ = true;
}

void TerminalHost::serviceSignals() {
  const TtySignals s = tty_.takeSignals();
  // After a hang-up the restore codes are still sent: a SIGHUP from kill
  // leaves a terminal behind, and a vanished one merely fails the write.
  if (s.hangup) {
    endSignal_ = SIGHUP;
    throw RunEnded{RunEnded::Why::HANGUP};
  }
  if (s.terminate) {
    endSignal_ = s.terminate;
    throw RunEnded{RunEnded::Why::TERMINATED};
  }
  if (s.stop) {
    // Stopped from outside (Ctrl+Z itself is a key of the program): give the
    // terminal back while stopped, take it again when continued.
    send(leaveCodes());
    tty_.restoreMode();
    tty_.stopProcess();
    tty_.enterRawMode();
    checkSize();
    redrawAll(enterCodes());
  } else if (s.resumed) {
    tty_.enterRawMode();
    redrawAll();
  }
  if (s.resize) {
    checkSize();
    redrawAll();
  }
}

void TerminalHost::checkSize() {
  size_ = tty_.size();
  small_ = size_.rows < SCREEN_ROWS || size_.columns < SCREEN_COLUMNS;
  if (curses_) curses_->resize(size_.rows, size_.columns);
}

void TerminalHost::redrawAll(std::string prefix) {
  noticeShown_ = false;
  writer_.invalidate();
  if (curses_) {
    send(prefix);
    curses_->invalidate();
    draw();
    return;
  }
  draw(prefix + codes_.sgr0 + codes_.clearScreen);
}

void TerminalHost::readInput() {
  std::string bytes;
  if (!tty_.read(bytes)) gone_ = true;
  if (!bytes.empty()) {
    parser_.feed(bytes);
    lastByte_ = Clock::now();
  }
}

// One frame is one write: prefix (codes that must come first) and the changed cells.
void TerminalHost::draw(std::string prefix) {
  lastDraw_ = Clock::now();
  if (gone_) return;
  if (small_) {
    send(prefix);
    drawNotice();
    return;
  }
  if (!console_) {
    send(prefix);
    return;
  }
  const Frame frame = Frame::fromConsole(*console_);
  if (curses_) {
    send(prefix);
    curses_->draw(frame);
    return;
  }
  send(prefix + writer_.update(frame));
}

void TerminalHost::drawNotice() {
  if (noticeShown_) return;
  noticeShown_ = true;
  const std::string lines[] = {
      "zPA: Das Fenster ist zu klein.",
      "Nötig sind " + std::to_string(SCREEN_COLUMNS) + " × " + std::to_string(SCREEN_ROWS) + " Zeichen,",
      "vorhanden sind " + std::to_string(size_.columns) + " × " + std::to_string(size_.rows) + ".",
      "Bitte das Fenster vergrößern;",
      "es geht dann weiter, wo es war.",
  };
  std::string out = codes_.sgr0 + codes_.clearScreen + codes_.civis;
  int row = 0;
  for (const auto& line : lines) {
    if (row >= size_.rows) break;
    out += TerminalCodes::expand(codes_.cup, row++, 0) + clipped(line, size_.columns);
  }
  send(out);
  writer_.invalidate();
  if (curses_) curses_->invalidate();
}

Key TerminalHost::waitKey() {
  everWaited_ = true;
  emptyPolls_ = 0;
  for (;;) {
    serviceSignals();
    if (gone_) throw RunEnded{RunEnded::Why::HANGUP};
    if (!small_) {
      if (auto k = parser_.next()) return *k;
    }
    Tty::Wake w = tty_.wait(0);
    if (w == Tty::Wake::TIMEOUT) {
      draw();
      int timeout = -1;
      if (parser_.waiting()) {
        const auto since =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastByte_).count();
        timeout = static_cast<int>(std::max<long long>(0, settings_.escDelayMs - since));
      }
      w = tty_.wait(timeout);
      if (w == Tty::Wake::TIMEOUT) {
        parser_.timeout();
        continue;
      }
    }
    if (w == Tty::Wake::INPUT) readInput();
  }
}

std::optional<Key> TerminalHost::pollKey() {
  serviceSignals();
  if (gone_) throw RunEnded{RunEnded::Why::HANGUP};
  // A loop that does nothing but poll (the printer-not-ready wait) would burn
  // a whole core: after a run of empty polls each one waits a little for input.
  const int waitMs = emptyPolls_ >= BUSY_POLLS ? IDLE_POLL_WAIT_MS : 0;
  if (tty_.wait(waitMs) == Tty::Wake::INPUT) readInput();
  const auto now = Clock::now();
  if (parser_.waiting() && now - lastByte_ >= std::chrono::milliseconds(settings_.escDelayMs))
    parser_.timeout();
  if (!small_) {
    if (auto k = parser_.next()) {
      emptyPolls_ = 0;
      return k;
    }
  }
  if (emptyPolls_ < BUSY_POLLS) ++emptyPolls_;
  if (now - lastDraw_ >= POLL_DRAW_INTERVAL) draw();
  return std::nullopt;
}

// The PC's beep sounds for about a quarter of a second, so beeps in a loop
// (a message shown again on every pass) ring the bell at that pace and never
// flood the terminal.
void TerminalHost::beep() {
  const auto now = Clock::now();
  if (now - lastBeep_ < BEEP_LENGTH) return;
  lastBeep_ = now;
  send(codes_.bellCode.empty() ? std::string("\a") : codes_.bellCode);
}

// The terminal has no tone generator: a burst of tones (the editor's margin
// signals are five short ones) rings the bell once.
void TerminalHost::tone(int, int) {
  const auto now = Clock::now();
  if (now - lastBell_ >= std::chrono::milliseconds(200)) beep();
  lastBell_ = now;
}

// The DOS date is the program's own; the computer's clock is left alone.
void TerminalHost::dateChanged(int, int, int) {}

int TerminalHost::printerStatus(int) {
  return printer_.status();
}

int TerminalHost::writePrinter(std::span<const std::uint8_t> bytes) {
  return printer_.write(bytes);
}

int TerminalHost::openPrinter(std::string_view jobName) {
  return printer_.open(jobName);
}

int TerminalHost::closePrinter() {
  return printer_.close();
}

}  // namespace zpa::terminal
