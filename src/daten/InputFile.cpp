/*
 * Gives a job its input as an owned stream: standard input for "-", otherwise a file opened in
 * binary mode. When a zPA file's name does not exist as typed, its folder is searched for the
 * stored spelling and that is opened. A failure is reported and comes back as an empty pointer.
 */
#include "daten/InputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Disk.h"

namespace zpa::daten {

InputFile openInput(const std::filesystem::path& path, Reports& report, bool zpaFile,
                    std::filesystem::path* opened) {
  if (opened != nullptr) *opened = path;
  if (path == "-") return InputFile(stdin);
  InputFile file(std::fopen(path.c_str(), "rb"));
  if (!file && errno == ENOENT && zpaFile) {
    // A bare file name has an empty parent path, so the search needs "." as its folder.
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    if (const auto stored = Disk(folder).storedName(path.filename().string())) {
      file.reset(std::fopen((path.parent_path() / *stored).c_str(), "rb"));
      if (file && opened != nullptr) *opened = path.parent_path() / *stored;
    }
    if (!file) errno = ENOENT;
  }
  if (!file) {
    report(std::string("kann nicht gelesen werden: ") + std::strerror(errno));
    return file;
  }
  // fopen can open a directory for reading on Linux and only the reads fail, so the type is
  // checked here.
  struct stat info {};
  if (::fstat(::fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
    report("ist ein Verzeichnis");
    file.reset();
  }
  return file;
}

}  // namespace zpa::daten
