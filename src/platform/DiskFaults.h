#pragma once
// Faults put in the way of the disk, as a test or a front end (zpa-replay's
// --write-protect, --disk-full-after and <set ...>) injects them: installed
// in place of the plain file system, it passes every call on unless a fault
// says otherwise.
//
// A write-protected disk refuses every write with 70 (reading still works); a
// disk-full budget counts the bytes that writes add. Steps are the calls that
// change what is on the disk (every write, sync, rename, close of a written
// file, removal, truncation and creation), counted from 0 since resetSteps():
// a loop that fails step 0, 1, 2, ... until the operation succeeds tries every
// failure point of that operation, and one that kills at each step every point
// a crash could stop it.

#include <optional>
#include <vector>

#include "platform/FileSystem.h"

namespace zpa {

class DiskFaults : public FileSystem {
 public:
  void setWriteProtected(bool on) { writeProtected_ = on; }
  // The disk accepts this many more bytes, then reports DISK_FULL; nothing = no limit.
  void setFullAfter(std::optional<long> bytes) { fullAfter_ = bytes; }

  long steps() const { return steps_; }
  void resetSteps() { steps_ = 0; }
  // The step numbered `step` fails with code (once; nothing = no fault).
  void failStep(std::optional<long> step, int code = dos::DEVICE_IO_ERROR);
  // At the step numbered `step` the process is killed (SIGKILL) before the step
  // is taken, as a power cut or kill -9 would end it.
  void killAtStep(std::optional<long> step) { killAt_ = step; }
  // While set, every step taken is added to trace, in order.
  void traceSteps(std::vector<DiskStep>* trace) { trace_ = trace; }
  // While set, every read of the directory (a look-up of a name, a listing)
  // fails with code, as a failing disk's would.
  void failDirectoryReads(std::optional<int> code) { directoryReadFault_ = code; }

  int create(const std::filesystem::path& path, int flags, PosixFile& file, mode_t mode = 0666) override;
  int openForWriting(const std::filesystem::path& path, int flags, PosixFile& file) override;
  int write(const PosixFile& file, std::string_view bytes) override;
  int writeAt(const PosixFile& file, std::string_view bytes, off_t offset) override;
  int truncate(const PosixFile& file, off_t length) override;
  int sync(const PosixFile& file) override;
  int syncDirectory(const std::filesystem::path& directory) override;
  int close(PosixFile& file) override;
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int remove(const std::filesystem::path& path) override;
  int readDirectory(const std::filesystem::path& directory, const Visit& visit) override;

  bool writeProtected() const override { return writeProtected_; }
  std::size_t room(std::size_t bytes) const override;
  int take(std::size_t bytes) override;

 private:
  // Counts one step; the injected failure's code when this step is to fail.
  int step(DiskStep kind);
  bool writeProtected_ = false;
  std::optional<long> fullAfter_;
  long steps_ = 0;
  std::optional<long> failAt_;
  int failCode_ = 0;
  std::optional<long> killAt_;
  std::optional<int> directoryReadFault_;
  std::vector<DiskStep>* trace_ = nullptr;
};

}  // namespace zpa
