#pragma once
// Where zpa-daten writes: standard output, or a file that is made under a
// hidden temporary name beside the target and takes the target's name only
// when it is complete and on the disk (platform/FileReplacement.h). An
// existing target is replaced only when that was asked for; a run that fails
// leaves no file behind and the old one as it was. A named pipe or a character
// device (a terminal, /dev/null, /dev/stdout) is written into as it is and
// never replaced; a link to a file, a block device or a socket is refused.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/DirectoryLock.h"
#include "platform/FileReplacement.h"
#include "platform/FileSystem.h"

namespace zpa::daten {

class OutputFile {
 public:
  // An empty target means standard output. A zPA file (a record file or text
  // for the program) is found without regard to case, as the program finds it.
  OutputFile(std::filesystem::path target, bool replace, bool zpaFile = false)
      : target_(std::move(target)), replace_(replace), zpaFile_(zpaFile) {}
  // The same, with the file written through fs (a test's DiskFaults).
  OutputFile(std::filesystem::path target, bool replace, bool zpaFile, FileSystem& fs)
      : target_(std::move(target)), replace_(replace), zpaFile_(zpaFile), fs_(&fs) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks the target and makes the temporary file; false with problem set.
  // input, when given, must not be the target (that would lose the input),
  // nor a name zPA takes for the target's: one differing only in case.
  bool open(std::string& problem, const std::optional<std::filesystem::path>& input = std::nullopt);
  std::FILE* stream() const { return stream_; }
  bool toStandardOutput() const { return target_.empty(); }
  // Writes everything out and puts the file in place.
  bool commit(std::string& problem);
  const std::filesystem::path& target() const { return target_; }

 private:
  bool openInPlace(std::string& problem);
  void discard();
  std::filesystem::path target_;
  bool replace_;
  bool zpaFile_;
  FileSystem plain_;
  FileSystem* fs_ = &plain_;
  std::optional<FileReplacement> replacement_;
  std::FILE* stream_ = nullptr;
  bool inPlace_ = false;  // a pipe or a device, written into as it is
  // Held from open to the end: no zPA program works in the target's directory meanwhile.
  DirectoryLock lock_;
};

}  // namespace zpa::daten
