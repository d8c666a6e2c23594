#include "daten/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/Disk.h"
#include "platform/DosError.h"

namespace zpa::daten {

namespace {

std::string quoted(const std::filesystem::path& path) {
  return "„" + path.string() + "“";
}

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct stat sa {};
  struct stat sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.parent_path().empty() ? "." : path.parent_path();
}

// Names that zPA takes for one: in one folder, equal but for the case of their letters.
bool sameNameToZpa(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::string x = a.filename().string();
  const std::string y = b.filename().string();
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  return x.size() == y.size() &&
         std::equal(x.begin(), x.end(), y.begin(), [&](char p, char q) { return upper(p) == upper(q); }) &&
         sameFile(folderOf(a), folderOf(b));
}

}  // namespace

OutputFile::~OutputFile() {
  discard();
}

void OutputFile::discard() {
  if (stream_ != nullptr && !toStandardOutput()) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool OutputFile::open(std::string& problem, const std::optional<std::filesystem::path>& input) {
  if (toStandardOutput()) {
    stream_ = stdout;
    return true;
  }
  // zPA finds its files without regard to case: NEU.ADR beside neu.adr would be
  // the same file to it, so the one already there counts as the target.
  struct stat existing {};
  if (zpaFile_ && ::lstat(target_.c_str(), &existing) != 0) {
    std::optional<std::string> stored;
    // A folder that cannot be read hides such a file: nothing is written then.
    if (Disk(folderOf(target_)).lookUp(target_.filename().string(), stored) != dos::OK) {
      problem = "das Verzeichnis von " + quoted(target_) + " lässt sich nicht lesen";
      return false;
    }
    if (stored) target_ = target_.parent_path() / *stored;
  }
  const bool exists = ::lstat(target_.c_str(), &existing) == 0;
  if (input && exists && sameFile(*input, target_)) {
    problem = quoted(target_) + " ist die Eingabedatei selbst";
    return false;
  }
  if (input && sameNameToZpa(*input, target_)) {
    problem = quoted(target_) + " ist für zPA dieselbe Datei wie die Eingabedatei " + quoted(*input);
    return false;
  }
  if (exists) {
    if (S_ISDIR(existing.st_mode)) {
      problem = quoted(target_) + " ist ein Verzeichnis";
      return false;
    }
    if (!replace_) {
      problem = quoted(target_) + " gibt es schon; mit --force wird sie ersetzt";
      return false;
    }
  }
  const std::filesystem::path directory = target_.parent_path().empty() ? "." : target_.parent_path();
  // zpaprg keeps the record files of its data directory open and changes them
  // in place: a file put in their place meanwhile would take none of its changes.
  if (lock_.lock(directory, DirectoryLock::Use::SHARED) == DirectoryLock::Result::IN_USE) {
    problem = directoryInUseText(directory);
    return false;
  }
  // A fresh hidden name beside the target (one the program's start clears away
  // should a crash leave it); created with the usual mode, so
  // the umask applies as for any new file.
  std::random_device random;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary_ = directory / (".zpa-daten-" + target_.filename().string() + "." +
                              std::to_string(random() % 1000000) + ".tmp");
    fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    problem = quoted(target_) + " kann nicht angelegt werden: " + std::strerror(errno);
    temporary_.clear();
    return false;
  }
  stream_ = ::fdopen(fd, "wb");
  if (stream_ == nullptr) {
    ::close(fd);
    problem = quoted(target_) + " kann nicht angelegt werden: " + std::strerror(errno);
    discard();
    return false;
  }
  return true;
}

bool OutputFile::commit(std::string& problem) {
  if (stream_ == nullptr) {
    problem = "nichts zu schreiben";
    return false;
  }
  if (toStandardOutput()) {
    const bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    if (!ok) problem = std::string("die Standardausgabe nimmt nichts mehr an: ") + std::strerror(errno);
    return ok;
  }
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_) && ::fsync(::fileno(stream_)) == 0;
  const int writeError = errno;
  ok = std::fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  if (!ok) {
    problem =
        quoted(target_) + " kann nicht geschrieben werden: " + std::strerror(writeError ? writeError : errno);
    discard();
    return false;
  }
  if (replace_) {
    ok = ::rename(temporary_.c_str(), target_.c_str()) == 0;
  } else {
    // Refuses an existing name, so a file made meanwhile is not replaced.
    ok = ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0;
    if (!ok && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without that rename: a hard link refuses an existing name too.
      ok = ::link(temporary_.c_str(), target_.c_str()) == 0;
      if (ok) ::unlink(temporary_.c_str());
    }
  }
  if (!ok) {
    problem = errno == EEXIST ? quoted(target_) + " gibt es schon; mit --force wird sie ersetzt"
                              : quoted(target_) + " kann nicht angelegt werden: " + std::strerror(errno);
    discard();
    return false;
  }
  temporary_.clear();
  // The new name itself is on the disk only once the directory is.
  const std::filesystem::path folder = target_.parent_path().empty() ? "." : target_.parent_path();
  if (const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

}  // namespace zpa::daten
