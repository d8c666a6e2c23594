#include "host/terminal/TerminalHost.h"

#include <signal.h>

#include <algorithm>
#include <string>

#include "codepage/Cp437.h"

namespace zpa::terminal {

namespace {
// While the program works, a key typed reaches it within this time.
constexpr auto CHECK_INTERVAL = std::chrono::microseconds(500);
constexpr auto POLL_DRAW_INTERVAL = std::chrono::milliseconds(50);
// Keys typed while the program worked this long since the last read are
// looked for before a frame is drawn; a shorter piece of work draws at once
// (what came in meanwhile is read right after the frame).
constexpr auto TYPED_AHEAD_AFTER = std::chrono::milliseconds(1);
// A loop that only waits sees a changed device (the printer getting ready)
// this late at most; a key ends the sleep at once.
constexpr int IDLE_WAIT_MS = 10;
constexpr auto BEEP_LENGTH = std::chrono::milliseconds(250);
constexpr int RESIZE_WAIT_MS = 500;

// Over row 25 while the program waits for the printer or a spooler's tool;
// padded to the row's width (but its last cell) so that nothing of the row shows through.
constexpr std::string_view WAIT_NOTICE =
    "Warte auf den Drucker bzw. die Druckerwarteschlange ...  Abbruch mit Esc";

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

// A line of the notice in the terminal's character set, cut to width columns.
// Plain ASCII spells the German letters out.
std::string noticeLine(const std::string& utf8, Charset set, int width) {
  if (set == Charset::UTF8) return clipped(utf8, width);
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    char32_t cp = 0;
    if (!decodeUtf8(utf8, at, cp)) {
      ++at;
      cp = U'?';
    }
    std::string bytes = encodeCharacter(set, cp);
    if (bytes.empty()) {
      switch (cp) {
        case U'ä':
          bytes = "ae";
          break;
        case U'ö':
          bytes = "oe";
          break;
        case U'ü':
          bytes = "ue";
          break;
        case U'ß':
          bytes = "ss";
          break;
        case U'×':
          bytes = "x";
          break;
        default:
          bytes = "?";
          break;
      }
    }
    out += bytes;
  }
  return out.substr(0, static_cast<std::size_t>(std::max(width, 0)));
}
}  // namespace

TerminalHost::TerminalHost(Tty& tty, TerminalCodes codes, std::optional<PrintDestination> printer,
                           std::filesystem::path dataDirectory, const TerminalSettings& settings)
    : tty_(tty),
      codes_(std::move(codes)),
      settings_(settings),
      writer_(codes_, settings.monochrome, settings.charset),
      printer_(std::move(printer)),
      dataDirectory_(std::move(dataDirectory)) {
  for (const auto& [bytes, key] : codes_.keySequences) parser_.addSequence(bytes, key);
  parser_.setCharset(settings.charset, codes_.metaSetsEighthBit);
  if (printer_) printer_->setWaitCheck([this] { return printerWaitGivenUp(); });
}

TerminalHost::~TerminalHost() {
  finish();
}

void TerminalHost::start() {
  tty_.enterRawMode();
  started_ = true;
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
  return codes_.enterAltScreen + codes_.keypadOn + codes_.enableAcs + codes_.pasteOn;
}

std::string TerminalHost::leaveCodes() const {
  std::string out = codes_.sgr0 + codes_.exitAcs;
  if (!codes_.cursorStyle.empty()) {
    out += codes_.cursorStyleReset.empty() ? TerminalCodes::expand(codes_.cursorStyle, 0)
                                           : codes_.cursorStyleReset;
  }
  return out + codes_.cnorm + codes_.keypadOff + codes_.pasteOff + codes_.exitAltScreen;
}

void TerminalHost::showEnd() {
  if (started_ && !finished_ && !small_) draw();
}

void TerminalHost::finish() {
  if (finished_ || !started_) return;
  finished_ = true;
  if (!gone_) send(leaveCodes());
  tty_.restoreMode();
}

void TerminalHost::send(const std::string& bytes) {
  if (bytes.empty() || gone_) return;
  if (!tty_.write(bytes)) gone_ = true;
}

void TerminalHost::serviceSignals() {
  serviceSignals(tty_.takeSignals());
}

void TerminalHost::serviceSignals(const TtySignals& s) {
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
}

void TerminalHost::redrawAll(const std::string& prefix) {
  noticeShown_ = false;
  writer_.invalidate();
  draw(prefix + codes_.sgr0 + codes_.clearScreen);
}

void TerminalHost::readInput() {
  std::string bytes;
  if (!tty_.readWaiting(bytes)) gone_ = true;
  if (!bytes.empty()) {
    parser_.feed(bytes);
    lastByte_ = Clock::now();
  }
}

int TerminalHost::escDelayLeft() const {
  if (!parser_.waiting()) return -1;
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastByte_).count();
  return static_cast<int>(std::max<long long>(0, settings_.escDelayMs - since));
}

void TerminalHost::handleWake(Tty::Wake wake) {
  if (wake == Tty::Wake::SIGNAL) serviceSignals();
  if (wake == Tty::Wake::INPUT) readInput();
  if (gone_) throw RunEnded{RunEnded::Why::HANGUP};
  if (escDelayLeft() == 0) parser_.timeout();
}

std::optional<Input> TerminalHost::takeInput(bool pasteWanted) {
  while (auto input = parser_.nextInput()) {
    if (small_) {
      // The screen the keys would act on cannot be seen.
      while (parser_.nextInput()) {
      }
      beep();
      return std::nullopt;
    }
    switch (input->kind) {
      case ParsedInput::Kind::KEY:
        return Input{input->key, std::nullopt};
      case ParsedInput::Kind::REFUSED:
        beep();  // a character without a stand-in: nothing goes in
        break;
      case ParsedInput::Kind::PASTE:
        // A screen that takes no text takes no paste either.
        if (!pasteWanted) {
          beep();
          break;
        }
        if (input->refused) beep();
        return Input{Key{}, std::move(input->text)};
    }
  }
  return std::nullopt;
}

std::optional<Key> TerminalHost::takeKey() {
  if (auto input = takeInput(false)) return input->key;
  return std::nullopt;
}

// One frame is one write: prefix (codes that must come first) and the changed cells.
void TerminalHost::draw(const std::string& prefix) {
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
  send(prefix + writer_.update(FrameView::ofConsole(*console_)));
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
  std::string out = codes_.sgr0 + codes_.exitAcs + codes_.clearScreen + codes_.civis;
  int row = 0;
  for (const auto& line : lines) {
    if (row >= size_.rows) break;
    out += TerminalCodes::expand(codes_.cup, row++, 0) + noticeLine(line, settings_.charset, size_.columns);
  }
  send(out);
  writer_.invalidate();
}

Key TerminalHost::waitKey() {
  return wait(false).key;
}

Input TerminalHost::waitInput() {
  return wait(true);
}

Input TerminalHost::wait(bool pasteWanted) {
  everWaited_ = true;
  for (;;) {
    if (auto input = takeInput(pasteWanted)) return *input;
    // Keys typed ahead are taken without drawing the frames in between.
    Tty::Wake w = Clock::now() - lastByte_ >= TYPED_AHEAD_AFTER ? tty_.wait(0) : Tty::Wake::TIMEOUT;
    if (w == Tty::Wake::TIMEOUT) {
      draw();
      w = tty_.wait(escDelayLeft());
    }
    handleWake(w);
  }
}

std::optional<Key> TerminalHost::pollKey() {
  if (auto k = takeKey()) return k;
  const auto now = Clock::now();
  if (now >= nextCheck_) {
    nextCheck_ = now + CHECK_INTERVAL;
    handleWake(tty_.wait(0));
    if (auto k = takeKey()) return k;
  }
  if (now - lastDraw_ >= POLL_DRAW_INTERVAL) draw();
  return std::nullopt;
}

std::optional<Key> TerminalHost::pollKeyIdle() {
  if (auto k = takeKey()) return k;
  draw();
  const int left = escDelayLeft();
  handleWake(tty_.wait(left < 0 ? IDLE_WAIT_MS : std::min(left, IDLE_WAIT_MS)));
  nextCheck_ = Clock::now() + CHECK_INTERVAL;
  return takeKey();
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

PrintDestination& TerminalHost::printer() {
  if (!printer_) {
    printer_ = PrintDestination::fromEnvironment(dataDirectory_, [this] { return printerWaitGivenUp(); });
    endPrinterWait();
  }
  return *printer_;
}

bool TerminalHost::printerWaitGivenUp() {
  if (printerWaitGivenUp_) return true;
  const auto now = Clock::now();
  if (!printerWaitSince_) printerWaitSince_ = now;
  if (!printerWaitShown_ && now - *printerWaitSince_ >= PRINTER_WAIT_NOTICE_AFTER && !small_) {
    // Drawn on the terminal only, over row 25; the screen is drawn again after the wait.
    printerWaitShown_ = true;
    send(codes_.sgr0 + codes_.exitAcs + TerminalCodes::expand(codes_.cup, SCREEN_ROWS - 1, 0) +
         noticeLine(std::string(WAIT_NOTICE) + std::string(SCREEN_COLUMNS - 1 - WAIT_NOTICE.size(), ' '),
                    settings_.charset, SCREEN_COLUMNS));
  }
  const TtySignals s = tty_.takeSignals();
  pendingSignals_.hangup = pendingSignals_.hangup || s.hangup;
  if (s.terminate) pendingSignals_.terminate = s.terminate;
  pendingSignals_.resize = pendingSignals_.resize || s.resize;
  pendingSignals_.stop = pendingSignals_.stop || s.stop;
  pendingSignals_.resumed = pendingSignals_.resumed || s.resumed;
  if (pendingSignals_.hangup || pendingSignals_.terminate) return printerWaitGivenUp_ = true;
  // Keys typed during the wait are not kept; an Esc among them ends it.
  std::string bytes;
  if (!tty_.read(bytes)) {
    gone_ = true;
    return printerWaitGivenUp_ = true;
  }
  return printerWaitGivenUp_ = bytes.find('\x1b') != std::string::npos;
}

void TerminalHost::endPrinterWait() {
  printerWaitSince_.reset();
  printerWaitGivenUp_ = false;
  if (std::exchange(printerWaitShown_, false)) redrawAll();
  if (gone_) {
    endSignal_ = SIGHUP;
    throw RunEnded{RunEnded::Why::HANGUP};
  }
  serviceSignals(std::exchange(pendingSignals_, TtySignals{}));
}

int TerminalHost::printerStatus(int) {
  return printer().status();
}

int TerminalHost::writePrinter(std::span<const std::uint8_t> bytes) {
  const int result = printer().write(bytes);
  endPrinterWait();
  return result;
}

int TerminalHost::openPrinter(PrinterJob job, std::string_view jobName) {
  const int result = printer().open(jobName, job);
  endPrinterWait();
  return result;
}

std::string TerminalHost::printoutDelivered(int width) {
  const auto delivery = printer().takeDelivery();
  return delivery ? cp437(printoutNotice(*delivery, width)) : std::string();
}

int TerminalHost::closePrinter() {
  const int result = printer().close();
  endPrinterWait();
  return result;
}

}  // namespace zpa::terminal
