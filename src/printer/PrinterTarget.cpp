/*
 * Sends bytes to a character device, to the lp spooler or to the end of a file, and turns system
 * errors into DOS codes. fromSetting chooses the kind from one setting string; a refused queue
 * name gives an object whose open fails. For the spooler, open only marks the channel as open, the
 * first write with bytes starts an lp child fed through a pipe, and close ends its input and waits
 * for its exit status. The descriptor, the child and the open mark belong to one channel, which
 * release ends before another is opened or taken over.
 */
#include "printer/PrinterTarget.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>
#ifdef __linux__
#include <linux/lp.h>
#endif

#include "platform/DosError.h"

extern char** environ;

namespace zpa {

namespace {
constexpr int NO_STATUS_REGISTER = 223;
// With no status bit set, a caller that waits for required bits does not find them.
constexpr int NOT_READY = 0;
constexpr std::string_view SPOOLER = "lp";
constexpr std::string_view FALLBACK_FILE = "LPT1.PRN";

int dosCode(int error) { return (error == ETIMEDOUT || error == EAGAIN) ? dos::DEVICE_TIMEOUT : dos::DEVICE_IO_ERROR; }

// Runs a program without a shell; its standard output is returned, its
// standard error discarded. Nothing when it could not be run or failed.
std::optional<std::string> capture(const std::vector<std::string>& command) {
  // The pointers borrow from command, and all arrays are complete before the fork, so the child
  // allocates nothing between fork and exec.
  std::vector<char*> argv;
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  // The spooler's tools are asked in the C locale so that their answer can be read.
  std::vector<std::string> environment{"LC_ALL=C"};
  // An inherited LC_ALL is dropped because with two entries of that name it would be unclear which
  // one counts.
  for (char** e = environ; e && *e; ++e)
    if (std::string_view(*e).substr(0, 7) != "LC_ALL=") environment.emplace_back(*e);
  // Pointers are taken only once environment is full, since its growth could move the strings they
  // point into.
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  int out[2];
  // Close-on-exec removes the pipe's own descriptors from the started program; the copies made by
  // dup2 do not carry the flag and stay open.
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return std::nullopt;
  }
  if (child == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(null, 2);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[512];
  // The output is read to its end before the wait, because a child blocked on a full pipe would
  // never exit. The end is seen only because the parent has closed its own write end.
  for (;;) {
    ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A failed exec ends the child with 127 and so counts as failure here, like death by a signal.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// True when lpstat -d names a system default destination.
bool spoolerHasDefault() {
  auto answer = capture({"lpstat", "-d"});
  if (!answer) return false;
  // The colon is part of the match: "system default destination: office" gives true, while "no
  // system default destination" does not contain the label and gives false.
  constexpr std::string_view LABEL = "system default destination:";
  auto at = answer->find(LABEL);
  if (at == std::string::npos) return false;
  auto name = answer->find_first_not_of(" \t", at + LABEL.size());
  return name != std::string::npos && (*answer)[name] != '\n';
}

// Writes all bytes; a pipe whose reader has gone gives EPIPE instead of the signal.
int writeAll(int fd, std::span<const std::uint8_t> bytes) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::sigprocmask(SIG_BLOCK, &pipeSignal, &previous);
  int result = dos::OK;
  std::size_t done = 0;
  // A write may take only part of the bytes: of 1000 bytes with 600 taken, the next pass offers
  // the remaining 400.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing counts as an I/O error, otherwise the loop could run forever.
      int error = n < 0 ? errno : EIO;
      // The blocked SIGPIPE is now pending. It is consumed before the old mask returns, or
      // restoring the mask would deliver it and could end the program.
      if (error == EPIPE) {
        timespec none{0, 0};
        ::sigtimedwait(&pipeSignal, nullptr, &none);
      }
      result = dosCode(error);
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}
}  // namespace

// The name becomes an argument of lp, where a leading "-" would be read as an option.
bool validQueueName(std::string_view queue) {
  if (queue.empty() || queue.size() > 127 || queue.front() == '-') return false;
  for (char c : queue) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-' || c == '@';
    if (!ok) return false;
  }
  return true;
}

PrinterTarget PrinterTarget::fromSetting(std::optional<std::string_view> setting,
                                         const std::filesystem::path& dataDirectory) {
  if (!setting || setting->empty()) {
    // lpstat is run only when there is no setting; an explicit choice never depends on its answer.
    if (spoolerHasDefault()) return PrinterTarget(Kind::SPOOLER, "");
    return PrinterTarget(Kind::FILE, (std::filesystem::absolute(dataDirectory) / FALLBACK_FILE).string());
  }
  std::string_view value = *setting;
  // Both forms mean the default queue; "lp:office" goes on to the queue check below with "office".
  if (value == SPOOLER || value == "lp:") return PrinterTarget(Kind::SPOOLER, "");
  if (value.substr(0, 3) == "lp:") {
    std::string_view queue = value.substr(3);
    if (validQueueName(queue)) return PrinterTarget(Kind::SPOOLER, std::string(queue));
    PrinterTarget refused(Kind::INVALID, std::string(queue));
    refused.problem_ = "ZPA_PRINTER: the print queue name \"" + std::string(queue) +
                       "\" is not allowed (letters, digits and . _ - @ only, not starting with -)";
    return refused;
  }
  struct stat info {};
  std::string path(value);
  // A path that does not exist yet fails stat and becomes a file, which open creates later.
  if (::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode)) return PrinterTarget(Kind::DEVICE, path);
  std::error_code ec;
  // If the absolute path cannot be formed, the path is kept as given instead of throwing.
  auto absolute = std::filesystem::absolute(path, ec);
  return PrinterTarget(Kind::FILE, ec ? path : absolute.string());
}

PrinterTarget PrinterTarget::fromEnvironment(const std::filesystem::path& dataDirectory) {
  const char* value = std::getenv("ZPA_PRINTER");
  return fromSetting(value ? std::optional<std::string_view>(value) : std::nullopt, dataDirectory);
}

PrinterTarget::PrinterTarget(Kind kind, std::string where) : kind_(kind), where_(std::move(where)) {}

PrinterTarget::~PrinterTarget() { release(); }

// The source gives up its descriptor and child, so its destructor neither closes the channel nor
// waits for the job now held here.
PrinterTarget::PrinterTarget(PrinterTarget&& other) noexcept
    : kind_(other.kind_),
      where_(std::move(other.where_)),
      problem_(std::move(other.problem_)),
      fd_(std::exchange(other.fd_, -1)),
      child_(std::exchange(other.child_, -1)),
      opened_(std::exchange(other.opened_, false)) {}

PrinterTarget& PrinterTarget::operator=(PrinterTarget&& other) noexcept {
  if (this != &other) {
    // The channel held so far must end before its members are overwritten; for a running spooler
    // job this waits for lp.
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

// Ends the channel like close but drops the result, for callers that cannot report one.
void PrinterTarget::release() {
  if (kind_ == Kind::SPOOLER) {
    finishSpoolerJob();
  } else if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  opened_ = false;
}

std::string PrinterTarget::description() const {
  switch (kind_) {
    case Kind::DEVICE: return "printer device " + where_;
    case Kind::SPOOLER:
      return where_.empty() ? "print spooler, default destination" : "print spooler, queue " + where_;
    case Kind::FILE: return "file " + where_;
    case Kind::INVALID: return problem_;
  }
  return {};
}

int PrinterTarget::status() const {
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
  // Kept at once because the close below may change errno.
  int error = errno;
  if (own) ::close(fd);
  if (result == 0) return value & 0xFF;
  // These two errors mean that the device does not know the request; other failures count as not
  // ready.
  return (error == ENOTTY || error == EINVAL) ? NO_STATUS_REGISTER : NOT_READY;
#else
  return NO_STATUS_REGISTER;
#endif
}

int PrinterTarget::open() {
  release();
  switch (kind_) {
    case Kind::INVALID: return dos::DEVICE_IO_ERROR;
    case Kind::SPOOLER: break;  // the job starts with its first byte: nothing sent, no job
    case Kind::DEVICE: fd_ = ::open(where_.c_str(), O_WRONLY | O_CLOEXEC); break;
    // Append mode keeps earlier output, so successive jobs follow one another in the file.
    case Kind::FILE: fd_ = ::open(where_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644); break;
  }
  if (kind_ != Kind::SPOOLER && fd_ < 0) return dosCode(errno);
  opened_ = true;
  return dos::OK;
}

int PrinterTarget::write(std::span<const std::uint8_t> bytes) {
  // Returning before the implicit open means that empty output neither creates a file nor starts a
  // spooler job.
  if (bytes.empty()) return dos::OK;
  if (!opened_) {
    if (int code = open(); code != dos::OK) return code;
  }
  if (kind_ == Kind::SPOOLER && child_ < 0) {
    if (int code = startSpoolerJob(); code != dos::OK) return code;
  }
  return writeAll(fd_, bytes);
}

// For the spooler, a job whose writes all succeeded can still fail here, because lp's exit status
// is known only now.
int PrinterTarget::close() {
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

int PrinterTarget::startSpoolerJob() {
  std::vector<std::string> command{"lp", "-o", "raw"};
  if (!where_.empty()) {
    command.emplace_back("-d");
    command.push_back(where_);
  }
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  int in[2];
  // Without close-on-exec the lp child would inherit the write end of its own input and never see
  // it end.
  if (::pipe2(in, O_CLOEXEC) != 0) return dos::DEVICE_IO_ERROR;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(in[0]);
    ::close(in[1]);
    return dos::DEVICE_IO_ERROR;
  }
  if (child == 0) {
    // lp's "request id is ..." must not reach the terminal the program draws on.
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(in[0], 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  // A failed exec is not noticed here; it shows as a write error or as exit status 127 in
  // finishSpoolerJob.
  fd_ = in[1];
  child_ = child;
  return dos::OK;
}

// The pipe is closed before the wait because lp reads until its input ends; the other order would
// leave both processes waiting.
int PrinterTarget::finishSpoolerJob() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (child_ < 0) return dos::OK;
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(child_, &status, 0)) < 0 && errno == EINTR) {
  }
  // Cleared even when the wait failed, so the same process is never waited for twice and the next
  // write starts a new job.
  child_ = -1;
  if (done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return dos::DEVICE_IO_ERROR;
  return dos::OK;
}

}  // namespace zpa
