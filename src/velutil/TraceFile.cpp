/*
 * Opens the trace file for appending, writes lines to it and closes it. The first error is kept in
 * error_ and stops further writing, so the run itself goes on and finish reports it at the end.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Cp437.h"
#include "TracingHardware.h"

namespace zpa::velutil {

std::optional<TraceFile> TraceFile::open(const std::string& path, std::string& error) {
  const auto fail = [&](std::string_view why) {
    error = "Protokolldatei „" + printable(path) + "“ " + std::string(why);
    return std::nullopt;
  };
  // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of waiting.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return fail(std::string("nicht beschreibbar: ") + std::strerror(errno));
  // Takes ownership at once, so the error returns below close the descriptor.
  TraceFile file(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0) return fail(std::string("nicht beschreibbar: ") + std::strerror(errno));
  if (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode)) return fail("ist keine gewöhnliche Datei");
  const int flags = ::fcntl(fd, F_GETFL);
  // Non-blocking mode was wanted only for opening; left on, a slow terminal could make writes fail
  // with EAGAIN.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return fail(std::string("nicht beschreibbar: ") + std::strerror(errno));
  return file;
}

TraceFile::~TraceFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TraceFile::writeLine(std::string_view line) {
  while (error_ == 0 && fd_ >= 0 && !line.empty()) {
    const ssize_t n = ::write(fd_, line.data(), line.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so EIO stands for it.
      error_ = n < 0 ? errno : EIO;
      return;
    }
    line.remove_prefix(static_cast<std::size_t>(n));
  }
}

int TraceFile::finish() {
  if (fd_ >= 0) {
    // An earlier write error takes precedence over one from close.
    if (::close(fd_) != 0 && error_ == 0) error_ = errno;
    fd_ = -1;
  }
  return error_;
}

}  // namespace zpa::velutil
