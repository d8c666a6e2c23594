#pragma once
// The calls that change what is on the disk, and the reading of directories,
// made through one replaceable object: the program's files go through it
// (the disk, zpa-daten's output, the replacement of a whole file), so that a
// test or a front end can put faults in their way (DiskFaults) without the
// program knowing. This base makes the system calls themselves.
//
// Each changing call is one step of its kind; results are DOS error codes.
// What a failure leaves to clean up (a temporary removed, an old file put
// back) is no step: it goes straight to the system, as it must work even when
// the step before it failed.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/DosError.h"
#include "platform/PosixFile.h"

namespace zpa {

// What a step does (WRITE includes the opening that may truncate a file).
enum class DiskStep { CREATE, WRITE, TRUNCATE, SYNC, SYNC_DIRECTORY, CLOSE, RENAME, REMOVE };

class FileSystem {
 public:
  FileSystem() = default;
  virtual ~FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // Makes path exclusively, never through a link (FILE_EXISTS when taken), with
  // mode less the umask.
  [[nodiscard]] virtual int create(const std::filesystem::path& path, int flags, PosixFile& file,
                                   mode_t mode = 0666);
  // Opens an existing file for writing (flags may cut it to length 0).
  [[nodiscard]] virtual int openForWriting(const std::filesystem::path& path, int flags, PosixFile& file);
  [[nodiscard]] virtual int write(const PosixFile& file, std::string_view bytes);
  [[nodiscard]] virtual int writeAt(const PosixFile& file, std::string_view bytes, off_t offset);
  [[nodiscard]] virtual int truncate(const PosixFile& file, off_t length);
  [[nodiscard]] virtual int sync(const PosixFile& file);
  [[nodiscard]] virtual int syncDirectory(const std::filesystem::path& directory);
  // Closes a file that was written; the descriptor is gone afterwards in any case.
  [[nodiscard]] virtual int close(PosixFile& file);
  [[nodiscard]] virtual int rename(const std::filesystem::path& from, const std::filesystem::path& to);
  // Refuses an existing name (FILE_EXISTS), so that a file made meanwhile is not replaced.
  [[nodiscard]] virtual int renameNoReplace(const std::filesystem::path& from,
                                            const std::filesystem::path& to);
  // OK when there is nothing to remove.
  [[nodiscard]] virtual int remove(const std::filesystem::path& path);

  // Every entry of directory in its order until visit says false.
  using Visit = std::function<bool(const std::filesystem::directory_entry&)>;
  [[nodiscard]] virtual int readDirectory(const std::filesystem::path& directory, const Visit& visit);

  // The medium: a write-protected disk refuses every write with 70; room()
  // says how many of bytes still fit, take() uses them up (DISK_FULL when
  // they do not fit, and the disk stays full).
  virtual bool writeProtected() const { return false; }
  virtual std::size_t room(std::size_t bytes) const { return bytes; }
  [[nodiscard]] virtual int take(std::size_t /*bytes*/) { return dos::OK; }
};

}  // namespace zpa
