/*
 * Takes a non-blocking flock on a directory and holds it by keeping the descriptor open in the
 * object.
 */
#include "platform/DirectoryLock.h"

#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zpa {

DirectoryLock::Result DirectoryLock::lock(const std::filesystem::path& directory, Use use) {
  // A repeated call changes nothing: neither the new path nor the new use is looked at.
  if (directory_.isOpen()) return Result::LOCKED;
  PosixFile opened = PosixFile::openDirectory(directory);
  if (!opened.isOpen()) {
    error_ = std::strerror(errno);
    return Result::FAILED;
  }
  // The kernel holds the lock for as long as the descriptor is open.
  if (::flock(opened.fd(), (use == Use::ALONE ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    // A conflicting holder: ALONE meets any lock, SHARED only an ALONE one; error_ stays unset
    // here.
    if (errno == EWOULDBLOCK) return Result::IN_USE;
    error_ = std::strerror(errno);
    return Result::FAILED;
  }
  // Without this move the descriptor would end with the local, and the lock with it.
  directory_ = std::move(opened);
  return Result::LOCKED;
}

std::string directoryInUseText(const std::filesystem::path& directory) {
  return "Das Datenverzeichnis " + directory.string() +
         " wird schon von einem anderen zPA-Programm benutzt. Bitte beenden Sie es zuerst.";
}

}  // namespace zpa
