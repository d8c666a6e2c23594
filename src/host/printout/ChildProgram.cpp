/*
 * Starts child programs, waits for them under a deadline or a caller's check, and writes bytes to
 * descriptors that may be busy. captureOutput joins the pieces: spawnProgram starts the child on a
 * pipe, the output is read until it ends or time runs out, and awaitChild collects the exit status
 * or kills the child. A started child has to be collected by awaitChild or killChild, or it stays
 * behind as a zombie. Waiting goes in steps of at most about 10 ms, so that the check is asked
 * often.
 */
#include "host/printout/ChildProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <string_view>
#include <utility>

#include "platform/DosError.h"

extern char** environ;

namespace zpa {

namespace {
constexpr auto BUSY_PAUSE = std::chrono::milliseconds(10);
constexpr std::size_t MESSAGE_LIMIT = 2000;  // bytes of a child's messages kept
}  // namespace

int dosCode(int error) {
  return (error == ETIMEDOUT || error == EAGAIN) ? dos::DEVICE_TIMEOUT : dos::DEVICE_IO_ERROR;
}

void pauseFor(std::chrono::milliseconds how) {
  // The whole pause goes into the nanoseconds field, so it must be shorter than one second; 10 ms
  // become 10,000,000. An interrupted sleep writes the rest back into wait, and the loop sleeps
  // only that.
  timespec wait{0, static_cast<long>(std::chrono::nanoseconds(how).count())};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

int spawnProgram(const std::vector<std::string>& command, int input, int output, int errors,
                 char* const* environment, pid_t& child) {
  // Holds pointers into command's strings, closed by a null pointer; command needs at least the
  // program's name, since argv[0] is what gets started.
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (int error = posix_spawn_file_actions_init(&actions); error != 0) return error;
  if (int error = posix_spawnattr_init(&attributes); error != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return error;
  }
  int error = 0;
  // Keeps the first failure; any failure here prevents the start, but the clean-up below still
  // runs.
  auto check = [&error](int result) {
    if (error == 0) error = result;
  };
  // The duplicate made in the child loses the close-on-exec flag, so a descriptor opened with that
  // flag survives there only as the standard stream.
  auto connect = [&](int fd, int target, int flags) {
    if (fd >= 0)
      check(posix_spawn_file_actions_adddup2(&actions, fd, target));
    else
      check(posix_spawn_file_actions_addopen(&actions, target, "/dev/null", flags, 0));
  };
  connect(input, STDIN_FILENO, O_RDONLY);
  connect(output, STDOUT_FILENO, O_WRONLY);
  connect(errors, STDERR_FILENO, O_WRONLY);

  // Blocked and ignored signals are inherited across exec, so both are reset explicitly; without
  // the two flags below, these sets would have no effect.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH,
                     SIGALRM, SIGUSR1, SIGUSR2, SIGXFSZ})
    sigaddset(&defaults, signal);
  check(posix_spawnattr_setsigmask(&attributes, &none));
  check(posix_spawnattr_setsigdefault(&attributes, &defaults));
  check(posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  if (error == 0) error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environment);

  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

Clock::time_point spoolerDeadline(const WaitCheck& giveUp, std::chrono::milliseconds patience) {
  return giveUp ? Clock::time_point::max() : Clock::now() + patience;
}

bool awaitChild(pid_t child, Clock::time_point deadline, const WaitCheck& giveUp, ChildEnd* end) {
  ChildEnd ignored{};
  ChildEnd& how = end != nullptr ? *end : ignored;
  int status = 0;
  for (;;) {
    // Looked at before the deadline, so a child that has already ended counts by its status even
    // when time is up.
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) {
      how = ChildEnd::FAILED;
      return false;
    }
    if (Clock::now() >= deadline || (giveUp && giveUp())) {
      killChild(child);
      how = ChildEnd::SILENT;
      return false;
    }
    pauseFor(BUSY_PAUSE);
  }
  how = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ChildEnd::SUCCEEDED : ChildEnd::FAILED;
  return how == ChildEnd::SUCCEEDED;
}

// The child must not have been collected yet, as its number could then belong to another process.
// SIGKILL cannot be caught, so the blocking wait only collects the status.
void killChild(pid_t child) {
  int status = 0;
  ::kill(child, SIGKILL);
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

std::optional<std::string> captureOutput(const std::vector<std::string>& command, Clock::time_point deadline,
                                         const WaitCheck& giveUp, ChildEnd* end) {
  ChildEnd ignored{};
  ChildEnd& how = end != nullptr ? *end : ignored;
  // Set first, so that the early returns for a failed pipe or start report FAILED.
  how = ChildEnd::FAILED;
  // The spooler's tools are asked in the C locale so that their answer can be read.
  std::vector<std::string> environment{"LC_ALL=C"};
  for (char** e = environ; e && *e; ++e)
    if (std::string_view(*e).substr(0, 7) != "LC_ALL=") environment.emplace_back(*e);
  // Filled only once environment is complete: growing that vector could move the strings these
  // pointers refer to.
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  pid_t child = -1;
  // The parent's copy of the write end is closed straight after this; while it stayed open, read
  // would not see the end of the output.
  int error = spawnProgram(command, -1, out[1], -1, envp.data(), child);
  ::close(out[1]);
  if (error != 0) {
    ::close(out[0]);
    return std::nullopt;
  }
  std::string text;
  char buffer[512];
  for (;;) {
    const auto now = Clock::now();
    if (now >= deadline || (giveUp && giveUp())) break;
    pollfd ready{out[0], POLLIN, 0};
    // The deadline may be none at all (time_point::max): only a slice is waited at a time.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::min(deadline - now, std::chrono::duration_cast<Clock::duration>(BUSY_PAUSE)));
    // With 0.4 ms left this is 0 and poll returns at once; a negative value would make it wait
    // without limit.
    const auto slice = std::max<long long>(left.count(), 0);
    int n = ::poll(&ready, 1, static_cast<int>(slice));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) continue;
    if (n < 0) break;
    ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  // Output counts only with exit status 0; after a time-out this call also kills the child.
  if (!awaitChild(child, deadline, giveUp, &how)) return std::nullopt;
  return text;
}

std::optional<std::chrono::milliseconds> spoolerPipePatience(const WaitCheck& giveUp,
                                                             std::chrono::milliseconds patience) {
  if (giveUp) return std::nullopt;
  return patience;
}

int writeAll(int fd, std::span<const std::uint8_t> bytes, const WaitCheck& giveUp,
             std::optional<std::chrono::milliseconds> patience) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::sigprocmask(SIG_BLOCK, &pipeSignal, &previous);
  int result = dos::OK;
  std::size_t done = 0;
  // Patience runs from the last bytes taken, not from the start: with 30 s, a reader that takes
  // some every 20 s does not time out.
  auto lastProgress = Clock::now();
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      lastProgress = Clock::now();
      continue;
    }
    int error = n < 0 ? errno : EIO;
    if (error == EINTR) continue;
    // Reached only with a non-blocking descriptor; on a blocking one, write itself does the
    // waiting.
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // The printer is busy: wait for it, but not for ever.
      if ((patience && Clock::now() - lastProgress >= *patience) || (giveUp && giveUp())) {
        result = dos::DEVICE_TIMEOUT;
        break;
      }
      pauseFor(BUSY_PAUSE);
      continue;
    }
    // The blocked SIGPIPE is still pending and is taken off here, or it would strike once the old
    // mask is restored. The zero time-out keeps this from waiting.
    if (error == EPIPE) {
      timespec none{0, 0};
      ::sigtimedwait(&pipeSignal, nullptr, &none);
    }
    result = dosCode(error);
    break;
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

MessageFile::MessageFile() : fd_(::memfd_create("zpa-spooler-messages", MFD_CLOEXEC)) {}

MessageFile::~MessageFile() {
  if (fd_ >= 0) ::close(fd_);
}

MessageFile::MessageFile(MessageFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

MessageFile& MessageFile::operator=(MessageFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::string MessageFile::text() const {
  if (fd_ < 0) return {};
  std::string text(MESSAGE_LIMIT, '\0');
  // Reads from offset 0 without moving the file position, which a child's duplicate of the
  // descriptor shares.
  ssize_t got = ::pread(fd_, text.data(), text.size(), 0);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace zpa
