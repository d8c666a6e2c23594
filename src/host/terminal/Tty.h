#pragma once
// The terminal device: its modes, its size, reading and writing, and the
// signals that concern a full-screen program, delivered through a signalfd so
// nothing runs in a signal handler.

#include <signal.h>
#include <termios.h>

#include <memory>
#include <string>
#include <string_view>

namespace zpa::terminal {

struct TtySize {
  int rows = 0;
  int columns = 0;
};

struct TtySignals {
  bool hangup = false;   // SIGHUP: the terminal is gone
  int terminate = 0;     // SIGTERM or another termination signal (CrashSignals.h): its number
  bool resize = false;   // SIGWINCH
  bool stop = false;     // SIGTSTP from outside (Ctrl+Z is an ordinary key here)
  bool resumed = false;  // SIGCONT
};

class Tty {
 public:
  // The terminal on standard input and output; nothing, with the reason in
  // problem, when they are not one.
  static std::unique_ptr<Tty> open(std::string& problem);
  struct Token {};  // only open() makes one
  Tty(Token, int in, int out, int signalFd, const termios& saved, const sigset_t& oldMask);
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  int outputFd() const { return out_; }
  int inputFd() const { return in_; }

  // Raw mode: no echo, no line editing, no signal keys, no flow control, no
  // output processing. restoreMode brings back the modes found at start and
  // discards input that was never read (key replies included).
  void enterRawMode();
  void restoreMode();

  TtySize size() const;

  // All of bytes, in one write where the terminal takes it. False when the
  // terminal is gone.
  bool write(std::string_view bytes);

  enum class Wake { INPUT, SIGNAL, TIMEOUT };
  // Waits up to timeoutMs (-1 for ever) for input or a signal.
  Wake wait(int timeoutMs);
  // Appends the bytes waiting now; false when the terminal is gone.
  bool read(std::string& into);
  // The same, right after wait() answered INPUT.
  bool readWaiting(std::string& into);
  TtySignals takeSignals();
  // Stops the process (after the caller restored the terminal); returns when continued.
  void stopProcess();

 private:
  bool read(std::string& into, bool waiting);
  int in_;
  int out_;
  int signalFd_;
  termios saved_;
  sigset_t oldMask_;
  bool raw_ = false;
};

}  // namespace zpa::terminal
