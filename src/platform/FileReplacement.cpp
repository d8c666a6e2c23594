#include "platform/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "platform/DosError.h"
#include "platform/HiddenName.h"

namespace zpa {

namespace {

// Tries for a fresh temporary name before giving up.
constexpr int MAX_NAME_TRIES = 100;

bool noHardLinks(int error) {
  return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK || error == ENOSYS;
}

}  // namespace

FileReplacement::FileReplacement(FileSystem& fs, std::filesystem::path directory, std::string name)
    : fs_(fs), directory_(std::move(directory)), name_(std::move(name)) {}

FileReplacement::~FileReplacement() {
  abandon();
}

int FileReplacement::begin(bool keepMode) {
  abandon();
  temporary_ = directory_ / hiddenName(name_, TEMPORARY_SUFFIX);
  if (struct stat old{}; ::lstat(temporary_.c_str(), &old) == 0) {
    if (const int error = fs_.remove(temporary_); error != dos::OK) {
      temporary_.clear();
      return error;
    }
  }
  if (const int error = fs_.create(temporary_, O_WRONLY, file_); error != dos::OK) {
    temporary_.clear();
    return error;
  }
  if (struct stat old{}; keepMode && ::stat((directory_ / name_).c_str(), &old) == 0) {
    // The permissions are worth keeping, not worth failing the save over.
    static_cast<void>(::fchmod(file_.fd(), old.st_mode & 07777));
  }
  return dos::OK;
}

int FileReplacement::beginUnique(std::string_view tag) {
  abandon();
  std::random_device random;
  int error = dos::FILE_EXISTS;
  for (int attempt = 0; attempt < MAX_NAME_TRIES && error == dos::FILE_EXISTS; ++attempt) {
    temporary_ =
        directory_ / hiddenName(std::string(tag) + std::to_string(random() % 1000000), TEMPORARY_SUFFIX);
    error = fs_.create(temporary_, O_WRONLY, file_);
  }
  if (error != dos::OK) temporary_.clear();
  return error;
}

void FileReplacement::abandon() {
  file_.reset();
  finished_ = dos::BAD_FILE_NUMBER;
  if (!temporary_.empty()) static_cast<void>(::unlink(temporary_.c_str()));  // cleaning up: nothing to report
  temporary_.clear();
}

int FileReplacement::commit(Overwrite overwrite, int failure) {
  if (const int error = finish(failure); error != dos::OK) return error;
  const int result = place(name_, overwrite);
  abandon();  // a name found taken meanwhile: the temporary goes all the same
  return result;
}

int FileReplacement::finish(int failure) {
  if (temporary_.empty()) return failure != dos::OK ? failure : dos::BAD_FILE_NUMBER;
  // The new file is on the disk before it counts as written.
  int result = failure;
  if (result == dos::OK) result = fs_.sync(file_);
  const int closed = fs_.close(file_);
  if (result == dos::OK) result = closed;
  finished_ = result;
  if (result != dos::OK) abandon();
  return result;
}

int FileReplacement::place(std::string_view name, Overwrite overwrite) {
  if (temporary_.empty() || finished_ != dos::OK) return dos::BAD_FILE_NUMBER;
  const std::filesystem::path target = directory_ / name;
  const std::filesystem::path kept =
      directory_ / hiddenName(std::string(name) + ".old-" + std::to_string(::getpid()), TEMPORARY_SUFFIX);
  int result = dos::OK;
  bool keeping = false;
  bool hadOld = false;
  if (overwrite == Overwrite::ALLOWED) {
    if (struct stat old{}; ::lstat(kept.c_str(), &old) == 0) result = fs_.remove(kept);
    struct stat old {};
    hadOld = ::lstat(target.c_str(), &old) == 0;
    keeping = result == dos::OK && hadOld && ::link(target.c_str(), kept.c_str()) == 0;
    // An old file that cannot be kept aside is replaced all the same only
    // where the file system has no hard links; any other refusal (the name
    // taken, an I/O error) ends the save before anything changes.
    if (result == dos::OK && hadOld && !keeping && !noHardLinks(errno)) result = dosError(errno);
  }
  if (result == dos::OK) {
    result = overwrite == Overwrite::ALLOWED ? fs_.rename(temporary_, target)
                                             : fs_.renameNoReplace(temporary_, target);
  }
  if (result == dos::FILE_EXISTS && overwrite == Overwrite::NEVER) return result;  // left for another name
  if (result != dos::OK) {
    // Cleaning up after the failure, which is what is reported.
    abandon();
    if (keeping) static_cast<void>(::unlink(kept.c_str()));
    return result;
  }
  temporary_.clear();
  // The new name itself is on the disk only once the directory is.
  result = fs_.syncDirectory(directory_);
  if (result != dos::OK &&
      (keeping ? ::rename(kept.c_str(), target.c_str()) == 0 : !hadOld && ::unlink(target.c_str()) == 0)) {
    // The failed sync is what is reported; this one only helps the old file back onto the disk.
    static_cast<void>(fs_.syncDirectory(directory_));
    return result;
  }
  // A second name left over is hidden and goes at the next start.
  if (keeping) static_cast<void>(::unlink(kept.c_str()));
  return result;
}

int replaceFile(FileSystem& fs, const std::filesystem::path& directory, std::string_view name,
                std::string_view tag, Overwrite overwrite,
                const std::function<int(const PosixFile&)>& write) {
  FileReplacement replacement(fs, directory, std::string(name));
  if (const int error = replacement.beginUnique(tag); error != dos::OK) return error;
  return replacement.commit(overwrite, write(replacement.file()));
}

int replaceFile(const std::filesystem::path& directory, std::string_view name, std::string_view tag,
                Overwrite overwrite, std::string_view bytes) {
  FileSystem fs;
  return replaceFile(fs, directory, name, tag, overwrite,
                     [&](const PosixFile& file) { return fs.write(file, bytes); });
}

}  // namespace zpa
