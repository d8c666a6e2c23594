#include "host/printout/PrintDestination.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <utility>
#include <vector>
#ifdef __linux__
#include <linux/lp.h>
#endif

#include "platform/DosError.h"

extern char** environ;

namespace zpa {

namespace {
using Clock = std::chrono::steady_clock;

constexpr int NO_STATUS_REGISTER = 223;
constexpr int NOT_READY = 0;
constexpr std::string_view SPOOLER = "lp";
constexpr std::string_view FALLBACK_FILE = "LPT1.PRN";
constexpr std::string_view DEVICE_DIRECTORY = "/dev/";
constexpr std::string_view SHARED_MEMORY_DIRECTORY = "/dev/shm/";
// USB printers (major 180) answer the status call with the USB printer class
// port status, which has only the select, no-error and paper-empty bits. The
// bits a parallel port adds when it is idle (not busy, no acknowledge pending,
// the three unused bits read as 1) are put in, so that 0x18 reads as 223, as a
// ready printer on LPT1 does, and the usual ready masks work unchanged.
constexpr unsigned USB_DEVICE_MAJOR = 180;
constexpr int USB_IDLE_BITS = 0xC7;
// A printer that takes no byte for this long has timed out (the BIOS gave up
// after a similar while).
constexpr auto DEVICE_PATIENCE = std::chrono::seconds(30);
constexpr auto BUSY_PAUSE = std::chrono::milliseconds(10);
// How long the spooler's tools may take to answer or to take a job.
constexpr auto LPSTAT_PATIENCE = std::chrono::seconds(5);
constexpr auto SPOOLER_PATIENCE = std::chrono::seconds(60);

int dosCode(int error) {
  return (error == ETIMEDOUT || error == EAGAIN) ? dos::DEVICE_TIMEOUT : dos::DEVICE_IO_ERROR;
}

void pause(std::chrono::milliseconds how) {
  timespec wait{0, static_cast<long>(std::chrono::nanoseconds(how).count())};
  while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

// Starts a program found on PATH, without a shell. Standard input comes from
// input (or /dev/null for -1), standard output goes to output (or /dev/null),
// standard error to /dev/null: nothing of it may reach the terminal the program
// draws on. The child starts with an empty signal mask and default handling
// of the signals a front end may catch or ignore. 0, or the errno of the failure.
int spawn(const std::vector<std::string>& command, int input, int output, char* const* environment,
          pid_t& child) {
  std::vector<char*> argv;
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
  auto check = [&error](int result) {
    if (error == 0) error = result;
  };
  if (input >= 0)
    check(posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO));
  else
    check(posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
  if (output >= 0)
    check(posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO));
  else
    check(posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0));
  check(posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0));

  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU, SIGWINCH,
                     SIGALRM, SIGUSR1, SIGUSR2})
    sigaddset(&defaults, signal);
  check(posix_spawnattr_setsigmask(&attributes, &none));
  check(posix_spawnattr_setsigdefault(&attributes, &defaults));
  check(posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  if (error == 0) error = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environment);

  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// Waits for a child until the deadline; a child that takes longer is killed.
// True when it ended by itself with exit status 0.
bool awaitChild(pid_t child, Clock::time_point deadline) {
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return false;
    if (Clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    pause(BUSY_PAUSE);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a program and returns its standard output; nothing when it could not
// be run, failed, or did not finish within the patience given.
std::optional<std::string> capture(const std::vector<std::string>& command,
                                   std::chrono::milliseconds patience) {
  // The spooler's tools are asked in the C locale so that their answer can be read.
  std::vector<std::string> environment{"LC_ALL=C"};
  for (char** e = environ; e && *e; ++e)
    if (std::string_view(*e).substr(0, 7) != "LC_ALL=") environment.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  pid_t child = -1;
  int error = spawn(command, -1, out[1], envp.data(), child);
  ::close(out[1]);
  if (error != 0) {
    ::close(out[0]);
    return std::nullopt;
  }
  const auto deadline = Clock::now() + patience;
  std::string text;
  char buffer[512];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd ready{out[0], POLLIN, 0};
    int n = ::poll(&ready, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  if (!awaitChild(child, deadline)) return std::nullopt;
  return text;
}

// True when lpstat -d names a system default destination.
bool spoolerHasDefault() {
  auto answer = capture({"lpstat", "-d"}, LPSTAT_PATIENCE);
  if (!answer) return false;
  constexpr std::string_view LABEL = "system default destination:";
  auto at = answer->find(LABEL);
  if (at == std::string::npos) return false;
  auto name = answer->find_first_not_of(" \t", at + LABEL.size());
  return name != std::string::npos && (*answer)[name] != '\n';
}

// Writes all bytes. A pipe whose reader has gone gives EPIPE instead of the
// signal; a device that takes nothing for DEVICE_PATIENCE has timed out.
int writeAll(int fd, std::span<const std::uint8_t> bytes) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::sigprocmask(SIG_BLOCK, &pipeSignal, &previous);
  int result = dos::OK;
  std::size_t done = 0;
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
    if (error == EAGAIN || error == EWOULDBLOCK) {
      // The printer is busy: wait for it, but not for ever.
      if (Clock::now() - lastProgress >= DEVICE_PATIENCE) {
        result = dos::DEVICE_TIMEOUT;
        break;
      }
      pause(BUSY_PAUSE);
      continue;
    }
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

// A character device, or a missing path under /dev/ (a printer switched off or
// unplugged; /dev/shm holds plain files).
bool isDevicePath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISCHR(info.st_mode);
  return path.rfind(DEVICE_DIRECTORY, 0) == 0 && path.rfind(SHARED_MEMORY_DIRECTORY, 0) != 0;
}
}  // namespace

bool validQueueName(std::string_view queue) {
  if (queue.empty() || queue.size() > 127 || queue.front() == '-') return false;
  for (char c : queue) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-' || c == '@';
    if (!ok) return false;
  }
  return true;
}

PrintDestination PrintDestination::fromSetting(std::optional<std::string_view> setting,
                                         const std::filesystem::path& dataDirectory) {
  if (!setting || setting->empty()) {
    if (spoolerHasDefault()) return PrintDestination(Kind::SPOOLER, "");
    std::error_code ec;
    auto directory = std::filesystem::absolute(dataDirectory, ec);
    return PrintDestination(Kind::FILE, ((ec ? dataDirectory : directory) / FALLBACK_FILE).string());
  }
  std::string_view value = *setting;
  if (value == SPOOLER || value == "lp:") return PrintDestination(Kind::SPOOLER, "");
  if (value.substr(0, 3) == "lp:") {
    std::string_view queue = value.substr(3);
    if (validQueueName(queue)) return PrintDestination(Kind::SPOOLER, std::string(queue));
    PrintDestination refused(Kind::INVALID, std::string(queue));
    refused.problem_ = "ZPA_PRINTER: der Name der Druckerwarteschlange „" + std::string(queue) +
                       "“ ist nicht erlaubt (nur Buchstaben, Ziffern und . _ - @, nicht - am Anfang)";
    return refused;
  }
  std::string path(value);
  if (isDevicePath(path)) return PrintDestination(Kind::DEVICE, path);
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  return PrintDestination(Kind::FILE, ec ? path : absolute.string());
}

PrintDestination PrintDestination::fromEnvironment(const std::filesystem::path& dataDirectory) {
  const char* value = std::getenv("ZPA_PRINTER");
  return fromSetting(value ? std::optional<std::string_view>(value) : std::nullopt, dataDirectory);
}

PrintDestination::PrintDestination(Kind kind, std::string where) : kind_(kind), where_(std::move(where)) {}

PrintDestination::~PrintDestination() {
  release();
}

PrintDestination::PrintDestination(PrintDestination&& other) noexcept
    : kind_(other.kind_),
      where_(std::move(other.where_)),
      problem_(std::move(other.problem_)),
      fd_(std::exchange(other.fd_, -1)),
      child_(std::exchange(other.child_, -1)),
      opened_(std::exchange(other.opened_, false)) {}

PrintDestination& PrintDestination::operator=(PrintDestination&& other) noexcept {
  if (this != &other) {
    release();
    kind_ = other.kind_;
    where_ = std::move(other.where_);
    problem_ = std::move(other.problem_);
    fd_ = std::exchange(other.fd_, -1);
    child_ = std::exchange(other.child_, -1);
    opened_ = std::exchange(other.opened_, false);
  }
  return *this;
}

void PrintDestination::release() {
  if (kind_ == Kind::SPOOLER) {
    finishSpoolerJob();
  } else if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  opened_ = false;
}

std::string PrintDestination::description() const {
  switch (kind_) {
    case Kind::DEVICE:
      return "printer device " + where_;
    case Kind::SPOOLER:
      return where_.empty() ? "print spooler, default destination" : "print spooler, queue " + where_;
    case Kind::FILE:
      return "file " + where_;
    case Kind::INVALID:
      return problem_;
  }
  return {};
}

int PrintDestination::status() const {
  if (kind_ == Kind::INVALID) return NOT_READY;
  if (kind_ != Kind::DEVICE) return NO_STATUS_REGISTER;
#ifdef __linux__
  // The lp driver lets one process open the device at a time: while printing,
  // ask through the open channel.
  int fd = fd_;
  bool own = false;
  if (fd < 0) {
    fd = ::open(where_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return NOT_READY;
    own = true;
  }
  int value = 0;
  int result = ::ioctl(fd, LPGETSTATUS, &value);
  int error = errno;
  struct stat info {};
  bool usb = ::fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && ::major(info.st_rdev) == USB_DEVICE_MAJOR;
  if (own) ::close(fd);
  if (result == 0) return (value | (usb ? USB_IDLE_BITS : 0)) & 0xFF;
  return (error == ENOTTY || error == EINVAL) ? NO_STATUS_REGISTER : NOT_READY;
#else
  return NO_STATUS_REGISTER;
#endif
}

int PrintDestination::open() {
  release();
  switch (kind_) {
    case Kind::INVALID:
      return dos::DEVICE_IO_ERROR;
    case Kind::SPOOLER:
      break;  // the job starts with its first byte: nothing sent, no job
    case Kind::DEVICE:
      // Not blocking: a busy printer is waited for with a time-out (writeAll).
      fd_ = ::open(where_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
#ifdef __linux__
      // A printer fault ends the write with an error instead of retrying for ever.
      if (fd_ >= 0) ::ioctl(fd_, LPABORT, 1);
#endif
      break;
    case Kind::FILE:
      // Not blocking either: a named pipe without a reader fails instead of waiting for one.
      fd_ = ::open(where_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
      break;
  }
  if (kind_ != Kind::SPOOLER && fd_ < 0) return dosCode(errno);
  opened_ = true;
  return dos::OK;
}

int PrintDestination::write(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return dos::OK;
  if (!opened_) {
    if (int code = open(); code != dos::OK) return code;
  }
  if (kind_ == Kind::SPOOLER && child_ < 0) {
    if (int code = startSpoolerJob(); code != dos::OK) return code;
  }
  return writeAll(fd_, bytes);
}

int PrintDestination::close() {
  int result = dos::OK;
  if (kind_ == Kind::SPOOLER) {
    result = finishSpoolerJob();
  } else if (fd_ >= 0) {
    if (::close(fd_) != 0 && errno != EINTR) result = dosCode(errno);
    fd_ = -1;
  }
  opened_ = false;
  return result;
}

int PrintDestination::startSpoolerJob() {
  std::vector<std::string> command{"lp"};
  if (!where_.empty()) {
    command.emplace_back("-d");
    command.push_back(where_);
  }
  command.emplace_back("-o");
  command.emplace_back("raw");

  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return dos::DEVICE_IO_ERROR;
  pid_t child = -1;
  int error = spawn(command, in[0], -1, environ, child);
  ::close(in[0]);
  if (error != 0) {
    // No spooler on this computer (or it cannot be started).
    ::close(in[1]);
    return dos::DEVICE_IO_ERROR;
  }
  fd_ = in[1];
  child_ = child;
  return dos::OK;
}

int PrintDestination::finishSpoolerJob() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (child_ < 0) return dos::OK;
  pid_t child = std::exchange(child_, -1);
  return awaitChild(child, Clock::now() + SPOOLER_PATIENCE) ? dos::OK : dos::DEVICE_IO_ERROR;
}

}  // namespace zpa
