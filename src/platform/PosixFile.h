#pragma once
// A file descriptor that closes itself, the read and write loops that see a
// transfer through (EINTR, short counts), and an advisory lock that is taken
// by its constructor and given up by its destructor. System errors come back
// as errno values; dosError() turns one into the DOS code the program reports,
// dosReason() says a failure in the system's words.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zpa {

// The DOS error code for an errno value.
int dosError(int error);
// Why a step failed, for a line of text: the system's word for systemError
// when it gave one, else the system's word for the DOS code (an injected
// fault or a failure that left no errno).
std::string dosReason(int code, int systemError = 0);

class PosixFile {
 public:
  PosixFile() = default;
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() { reset(); }
  PosixFile(PosixFile&& other) noexcept : fd_(other.release()) {}
  PosixFile& operator=(PosixFile&& other) noexcept;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  // Never blocks in open (a FIFO put in a file's place) and never follows a
  // link at the last component; a caller checks the type with isRegular().
  // Without a descriptor on failure, errno set.
  // A file made by it gets mode less the umask.
  static PosixFile open(const std::filesystem::path& path, int flags, mode_t mode = 0666);
  // The directory itself, for syncing or locking it.
  static PosixFile openDirectory(const std::filesystem::path& path);

  int fd() const { return fd_; }
  bool isOpen() const { return fd_ >= 0; }
  bool isRegular() const;
  [[nodiscard]] int release();
  void reset();
  // Closes now: 0 or the errno of close(2). An interrupted close has closed all the same.
  [[nodiscard]] int close();

  // write(2) until everything is out; 0 or errno.
  int writeAll(std::string_view bytes) const;
  int writeAllAt(std::string_view bytes, off_t offset) const;
  // pread(2) until count bytes or the end; done says how many came. 0 or errno.
  int readAllAt(char* into, std::size_t count, off_t offset, std::size_t& done) const;

 private:
  int fd_ = -1;
};

// An exclusive advisory lock on an open file for the scope of the object.
class FileLock {
 public:
  enum class Wait { UNTIL_FREE, NOT };
  FileLock(const PosixFile& file, Wait wait);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

}  // namespace zpa
