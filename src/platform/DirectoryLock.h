#pragma once
// One program per data directory: the lock is an advisory lock on the directory
// itself (no file is made for it), held for as long as the object lives. The
// kernel drops it when the process ends, however it ends, so a crash never
// leaves a directory locked.

#include <filesystem>
#include <string>

#include "platform/PosixFile.h"

namespace zpa {

class DirectoryLock {
 public:
  enum class Result { LOCKED, IN_USE, FAILED };
  // A program that works in the directory holds it alone; one that only puts
  // a finished file there (zpa-daten) shares it with others of its kind, and
  // either waits for none of the first kind.
  enum class Use { ALONE, SHARED };

  DirectoryLock() = default;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Takes the lock of directory without waiting. IN_USE: another program holds
  // it. FAILED: the directory cannot be opened (error() says why); the caller
  // goes on and lets its own checks report the directory.
  Result lock(const std::filesystem::path& directory, Use use = Use::ALONE);
  const std::string& error() const { return error_; }

 private:
  PosixFile directory_;
  std::string error_;
};

// The line a program prints when the data directory is in use.
std::string directoryInUseText(const std::filesystem::path& directory);

}  // namespace zpa
