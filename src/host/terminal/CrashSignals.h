#pragma once
// The signals that end a run from outside, and those of a fault of the program
// itself. The first kind all behave like SIGTERM: the Tty takes them through its
// signalfd, the run ends in order with the emergency save and exits with 128 +
// the signal's number. The second kind cannot wait for the program: CrashGuard's
// handler gives the terminal back, rescues the text and ends the process by the
// same signal, with only what a signal handler may do, prepared beforehand.
// Either way one line on standard error says where the text went.

#include <signal.h>
#include <termios.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Program.h"
#include "editor/EmergencySave.h"

namespace zpa::terminal {

// Every signal whose default would end the process without a word, except those
// of a fault (below) and SIGPIPE (a broken pipe is a failed write): SIGHUP,
// SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
// SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT and the real-time signals.
void addTerminationSignals(sigset_t& set);
bool isTerminationSignal(int signal);

// Guards against SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS and SIGTRAP.
class CrashGuard {
 public:
  // Takes the terminal's modes now (before raw mode) and opens the data
  // directory; installs the handlers on a stack of their own, so that even a
  // stack overflow is handled.
  CrashGuard(int terminalIn, int terminalOut, const char* dataDirectory);
  // The handlers and the stack as they were before.
  ~CrashGuard();
  CrashGuard(const CrashGuard&) = delete;
  CrashGuard& operator=(const CrashGuard&) = delete;

  // The codes that give the terminal back (main screen, keypad, cursor,
  // colours), known once the terminal is set up.
  void setResetCodes(std::string_view codes);

  // While a Rescue lives, a crash writes the program's changed text to NOTFALL.TXT.
  class Rescue {
   public:
    Rescue(CrashGuard& guard, const Program& program) : guard_(guard) { guard_.program_.store(&program); }
    ~Rescue() { guard_.program_.store(nullptr); }
    Rescue(const Rescue&) = delete;
    Rescue& operator=(const Rescue&) = delete;

   private:
    CrashGuard& guard_;
  };

 private:
  static void onCrash(int signal) noexcept;
  void restoreTerminal() noexcept;
  void rescueText(int signal) noexcept;
  static void say(int fd, std::string_view text) noexcept;

  // A signal handler finds its state only through a global: the one guard in force.
  static std::atomic<CrashGuard*> active_;

  int in_;
  int out_;
  bool haveModes_ = false;
  termios modes_{};
  int directory_ = -1;
  int directoryError_ = 0;     // why the data directory could not be opened
  std::string directoryName_;  // absolute, for the report
  std::array<char, EMERGENCY_REPORT_SIZE> report_{};
  std::array<char, 512> reset_{};
  std::atomic<std::size_t> resetLength_{0};
  std::atomic<const Program*> program_{nullptr};
  std::atomic<bool> handling_{false};
  std::array<char, EMERGENCY_TEXT_SIZE> text_{};
  std::unique_ptr<char[]> stack_;
  stack_t oldStack_{};
  bool stackInstalled_ = false;
  std::vector<std::pair<int, struct sigaction>> oldActions_;
};

}  // namespace zpa::terminal
