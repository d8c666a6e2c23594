#include "host/terminal/CrashSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <initializer_list>

#include "platform/DosError.h"

namespace zpa::terminal {

namespace {
constexpr std::initializer_list<int> TERMINATION = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM,  SIGUSR1,
                                                    SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,  SIGXCPU,
                                                    SIGXFSZ, SIGIO,   SIGPWR,    SIGSTKFLT};
constexpr std::initializer_list<int> CRASH = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
// Deep enough for the handler (the text itself is prepared in the guard).
constexpr std::size_t HANDLER_STACK = std::size_t{64} * 1024;

// A number in decimal into text, for a message built without allocating.
std::size_t appendNumber(char* text, std::size_t at, int number) noexcept {
  char digits[12];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && count < sizeof digits);
  while (count > 0) text[at++] = digits[--count];
  return at;
}

std::size_t append(char* text, std::size_t at, std::string_view part) noexcept {
  for (char c : part) text[at++] = c;
  return at;
}
}  // namespace

std::atomic<CrashGuard*> CrashGuard::active_{nullptr};

void addTerminationSignals(sigset_t& set) {
  for (int s : TERMINATION) sigaddset(&set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
}

bool isTerminationSignal(int signal) {
  for (int s : TERMINATION) {
    if (s == signal) return true;
  }
  return signal >= SIGRTMIN && signal <= SIGRTMAX;
}

CrashGuard::CrashGuard(int terminalIn, int terminalOut, const char* dataDirectory)
    : in_(terminalIn),
      out_(terminalOut),
      // Not zero-filled: pages a handler never reaches take no memory.
      stack_(std::make_unique_for_overwrite<char[]>(HANDLER_STACK)) {
  haveModes_ = tcgetattr(in_, &modes_) == 0;
  directory_ = ::open(dataDirectory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_ < 0)
    directoryError_ = errno == ENOENT || errno == ENOTDIR ? dos::FILE_NOT_FOUND : dos::DEVICE_IO_ERROR;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(dataDirectory, ec);
  directoryName_ = ec ? std::string(dataDirectory) : absolute.lexically_normal().string();
  stack_t stack{};
  stack.ss_sp = stack_.get();
  stack.ss_size = HANDLER_STACK;
  stackInstalled_ = sigaltstack(&stack, &oldStack_) == 0;
  active_.store(this);
  for (int s : CRASH) {
    struct sigaction action {};
    action.sa_handler = &CrashGuard::onCrash;
    sigemptyset(&action.sa_mask);
    // Every other crash signal waits while the handler runs; the signal itself
    // returns to its default at once, so a fault inside the handler ends the process.
    for (int other : CRASH) sigaddset(&action.sa_mask, other);
    // SA_RESETHAND is an unsigned constant with the sign bit set; sa_flags is an int.
    action.sa_flags = static_cast<int>(SA_RESETHAND | (stackInstalled_ ? SA_ONSTACK : 0U));
    struct sigaction old {};
    if (sigaction(s, &action, &old) == 0) oldActions_.emplace_back(s, old);
  }
}

CrashGuard::~CrashGuard() {
  for (const auto& [s, old] : oldActions_) sigaction(s, &old, nullptr);
  active_.store(nullptr);
  if (stackInstalled_) sigaltstack(&oldStack_, nullptr);
  if (directory_ >= 0) ::close(directory_);
}

void CrashGuard::setResetCodes(std::string_view codes) {
  // The handler reads only the length that is stored after the bytes.
  resetLength_.store(0);
  const std::size_t length = std::min(codes.size(), reset_.size());
  std::copy_n(codes.begin(), length, reset_.begin());
  resetLength_.store(length);
}

void CrashGuard::onCrash(int signal) noexcept {
  const int savedErrno = errno;
  CrashGuard* guard = active_.load();
  if (guard != nullptr && !guard->handling_.exchange(true)) {
    guard->restoreTerminal();
    guard->rescueText(signal);
  }
  // The default action is back (SA_RESETHAND); raised now, it ends the process
  // by this signal as soon as the handler returns, whether the signal came
  // from a fault or from kill.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  errno = savedErrno;
}

void CrashGuard::say(int fd, std::string_view text) noexcept {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void CrashGuard::restoreTerminal() noexcept {
  say(out_, std::string_view(reset_.data(), resetLength_.load()));
  if (haveModes_) {
    tcsetattr(in_, TCSANOW, &modes_);
    // Keys typed at the crashed program must not reach the shell.
    tcflush(in_, TCIFLUSH);
  }
}

void CrashGuard::rescueText(int signal) noexcept {
  // Said on standard error, where the lines of every other way out go too.
  char message[64];
  std::size_t at = append(message, 0, "zpaprg: Programmfehler (Signal ");
  at = appendNumber(message, at, signal);
  at = append(message, at, ")\n");
  say(STDERR_FILENO, std::string_view(message, at));
  const Program* program = program_.load();
  const std::size_t length = program != nullptr ? program->crashText(text_) : 0;
  if (length == 0) return;
  EmergencyOutcome outcome;
  if (directory_ >= 0) {
    outcome = createEmergencyFile(directory_, std::string_view(text_.data(), length));
  } else {
    outcome.kind = EmergencyOutcome::Kind::FAILED;
    outcome.error = directoryError_;
  }
  const std::size_t said = describeEmergencyOutcome(outcome, directoryName_, report_);
  say(STDERR_FILENO, std::string_view(report_.data(), said));
}

}  // namespace zpa::terminal
