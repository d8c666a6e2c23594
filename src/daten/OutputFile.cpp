#include "daten/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Disk.h"
#include "platform/DosError.h"
#include "platform/PosixFile.h"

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
  // Given up: what the stream still held goes with the temporary.
  if (stream_ != nullptr && !toStandardOutput()) static_cast<void>(std::fclose(stream_));
  stream_ = nullptr;
  replacement_.reset();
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
  if (exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode)) return openInPlace(problem);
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
  replacement_.emplace(*fs_, directory, target_.filename().string());
  errno = 0;
  if (const int error = replacement_->beginUnique("daten-" + target_.filename().string() + ".");
      error != dos::OK) {
    problem = quoted(target_) + " kann nicht angelegt werden: " + dosReason(error, errno);
    replacement_.reset();
    return false;
  }
  // The stream writes through a second descriptor of its own; the replacement
  // keeps the first for syncing and closing the file.
  PosixFile second(::fcntl(replacement_->file().fd(), F_DUPFD_CLOEXEC, 0));
  stream_ = second.isOpen() ? ::fdopen(second.fd(), "wb") : nullptr;
  if (stream_ == nullptr) {
    problem = quoted(target_) + " kann nicht angelegt werden: " + std::strerror(errno);
    discard();
    return false;
  }
  static_cast<void>(second.release());  // the stream's now
  return true;
}

bool OutputFile::openInPlace(std::string& problem) {
  // A file put in the place of a pipe or a device would take its name (as
  // root even /dev/full's): such a target is written into as it is, anything
  // else that is no regular file is refused.
  struct stat info {};
  if (::stat(target_.c_str(), &info) != 0) {
    problem = quoted(target_) + " ist ein Verweis ins Leere";
    return false;
  }
  if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
    problem = quoted(target_) +
              " ist ein symbolischer Verweis; bitte die Datei selbst angeben (- für die Standardausgabe)";
    return false;
  }
  if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) {
    problem = quoted(target_) + " ist keine Datei, keine Pipe und kein Terminal";
    return false;
  }
  // A pipe's writer waits for its reader, as the shell's redirection does.
  PosixFile opened(::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!opened.isOpen()) {
    problem = quoted(target_) + " kann nicht geöffnet werden: " + std::strerror(errno);
    return false;
  }
  // What was opened, not what was looked at: the name may have changed hands meanwhile.
  if (::fstat(opened.fd(), &info) != 0 || (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))) {
    problem = quoted(target_) + " hat sich beim Öffnen geändert";
    return false;
  }
  stream_ = ::fdopen(opened.fd(), "wb");
  if (stream_ == nullptr) {
    problem = quoted(target_) + " kann nicht geöffnet werden: " + std::strerror(errno);
    return false;
  }
  static_cast<void>(opened.release());  // the stream's now
  inPlace_ = true;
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
  errno = 0;
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  const int writeError = errno;
  ok = std::fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  if (!ok) {
    problem =
        quoted(target_) + " kann nicht geschrieben werden: " + std::strerror(writeError ? writeError : errno);
    discard();
    return false;
  }
  // What went into a pipe or a device is gone; there is nothing to sync or name.
  if (inPlace_) return true;
  // Synced, put in place and the directory synced; should the directory's
  // sync fail, the old file is back (or the new one gone) and that is reported.
  errno = 0;
  const int error = replacement_->commit(replace_ ? Overwrite::ALLOWED : Overwrite::NEVER);
  const int systemError = errno;
  replacement_.reset();
  if (error == dos::FILE_EXISTS) {
    problem = quoted(target_) + " gibt es schon; mit --force wird sie ersetzt";
  } else if (error != dos::OK) {
    problem = quoted(target_) + " kann nicht geschrieben werden: " + dosReason(error, systemError);
  }
  return error == dos::OK;
}

}  // namespace zpa::daten
