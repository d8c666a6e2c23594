/*
 * Opens the directory and takes a non-blocking flock on the descriptor, which stays in fd_ until
 * the destructor closes it and so gives up the lock.
 */
#include "platform/DirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zpa {

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

DirectoryLock::Result DirectoryLock::lock(const std::filesystem::path& directory, Use use) {
  // An object that already holds a lock answers LOCKED whatever directory or use is asked for.
  if (fd_ >= 0) return Result::LOCKED;
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error_ = std::strerror(errno);
    return Result::FAILED;
  }
  if (::flock(fd, (use == Use::ALONE ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    // Saved first, since close may change errno.
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return Result::IN_USE;
    error_ = std::strerror(err);
    return Result::FAILED;
  }
  fd_ = fd;
  return Result::LOCKED;
}

std::string directoryInUseText(const std::filesystem::path& directory) {
  return "Das Datenverzeichnis " + directory.string() +
         " wird schon von einem anderen zPA-Programm benutzt. Bitte beenden Sie es zuerst.";
}

}  // namespace zpa
