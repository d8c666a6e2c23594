/*
 * Wraps descriptors so that one object owns each, and maps errno values to DOS codes. Opening
 * retries after EINTR and yields an object holding -1 on failure. The transfer loops keep their
 * own position and return 0 or an errno value, which callers pass to dosError(). FileLock borrows
 * the descriptor without owning it.
 */
#include "platform/PosixFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/DosError.h"

namespace zpa {

int dosError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return dos::FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return dos::WRITE_PROTECTED;
    case ENOSPC:
    case EDQUOT:
      return dos::DISK_FULL;
    case EMFILE:
    case ENFILE:
      return dos::TOO_MANY_FILES;
    // Everything unlisted lands here, such as ELOOP from a link refused by O_NOFOLLOW, or EEXIST.
    default:
      return dos::DEVICE_IO_ERROR;
  }
}

// A nonzero systemError wins; otherwise the code is mapped back to a representative errno, so
// DISK_FULL alone gives the text for ENOSPC.
std::string dosReason(int code, int systemError) {
  if (systemError == 0) {
    switch (code) {
      case dos::DISK_FULL:
        systemError = ENOSPC;
        break;
      case dos::WRITE_PROTECTED:
        systemError = EROFS;
        break;
      case dos::FILE_NOT_FOUND:
      case dos::PATH_NOT_FOUND:
        systemError = ENOENT;
        break;
      case dos::TOO_MANY_FILES:
        systemError = EMFILE;
        break;
      case dos::FILE_EXISTS:
        systemError = EEXIST;
        break;
      default:
        systemError = EIO;
        break;
    }
  }
  return std::strerror(systemError);
}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  // Without this test, a self-move would close the descriptor in reset() and then take back -1.
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

PosixFile PosixFile::open(const std::filesystem::path& path, int flags, mode_t mode) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
  } while (fd < 0 && errno == EINTR);
  return PosixFile(fd);
}

PosixFile PosixFile::openDirectory(const std::filesystem::path& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return PosixFile(fd);
}

bool PosixFile::isRegular() const {
  struct stat info {};
  return fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

int PosixFile::release() {
  return std::exchange(fd_, -1);
}

void PosixFile::reset() {
  // Nothing to report here: a caller that cares closes with close().
  if (fd_ >= 0) static_cast<void>(::close(std::exchange(fd_, -1)));
}

int PosixFile::close() {
  if (fd_ < 0) return 0;
  // fd_ becomes -1 before the result is known, so a later reset() cannot close a reused number.
  // EINTR is not retried for the same reason.
  if (::close(std::exchange(fd_, -1)) != 0 && errno != EINTR) return errno;
  return 0;
}

// Short writes go on with the rest: if 6 of 10 bytes are taken, the next call offers the last 4.
int PosixFile::writeAll(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int PosixFile::writeAllAt(std::string_view bytes, off_t offset) const {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without progress the loop would repeat the same call forever, so a zero count becomes an
    // error.
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return 0;
}

// Reaching the end early still returns 0, so callers must compare done with count: asking for 100
// bytes where 40 remain gives done = 40. After an error, done counts the bytes already read.
int PosixFile::readAllAt(char* into, std::size_t count, off_t offset, std::size_t& done) const {
  done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd_, into + done, count - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// With Wait::NOT, a lock held elsewhere leaves held_ false at once, so callers must check held().
// The file must stay open as long as this object lives, since the destructor unlocks by the stored
// number.
FileLock::FileLock(const PosixFile& file, Wait wait) : fd_(file.fd()) {
  int rc = 0;
  do {
    rc = ::flock(fd_, wait == Wait::NOT ? LOCK_EX | LOCK_NB : LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  held_ = rc == 0;
}

FileLock::~FileLock() {
  if (held_) static_cast<void>(::flock(fd_, LOCK_UN));  // closing the file drops it in any case
}

}  // namespace zpa
