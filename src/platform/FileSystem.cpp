/*
 * Turns POSIX file operations into DOS result codes. Calls made through PosixFile or directly to
 * the system end in dos::OK or an error translated by dosError(). An opened descriptor goes into
 * the caller's PosixFile, which the write, sync and close calls then take. Errors come from errno
 * or, for the write loops and close, as the returned value.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zpa {

int FileSystem::create(const std::filesystem::path& path, int flags, PosixFile& file, mode_t mode) {
  file = PosixFile::open(path, flags | O_CREAT | O_EXCL, mode);
  // EEXIST needs its own case because dosError() has none and would report DEVICE_IO_ERROR.
  if (!file.isOpen()) return errno == EEXIST ? dos::FILE_EXISTS : dosError(errno);
  return dos::OK;
}

int FileSystem::openForWriting(const std::filesystem::path& path, int flags, PosixFile& file) {
  file = PosixFile::open(path, flags);
  return file.isOpen() ? dos::OK : dosError(errno);
}

int FileSystem::write(const PosixFile& file, std::string_view bytes) {
  const int error = file.writeAll(bytes);
  return error == 0 ? dos::OK : dosError(error);
}

int FileSystem::writeAt(const PosixFile& file, std::string_view bytes, off_t offset) {
  const int error = file.writeAllAt(bytes, offset);
  return error == 0 ? dos::OK : dosError(error);
}

int FileSystem::truncate(const PosixFile& file, off_t length) {
  return ::ftruncate(file.fd(), length) == 0 ? dos::OK : dosError(errno);
}

int FileSystem::sync(const PosixFile& file) {
  return ::fsync(file.fd()) == 0 ? dos::OK : dosError(errno);
}

// fsync on the directory makes a created or renamed entry durable; syncing the file itself need
// not cover its name.
int FileSystem::syncDirectory(const std::filesystem::path& directory) {
  const PosixFile folder = PosixFile::openDirectory(directory);
  if (!folder.isOpen()) return dosError(errno);
  return ::fsync(folder.fd()) == 0 ? dos::OK : dosError(errno);
}

int FileSystem::close(PosixFile& file) {
  const int error = file.close();
  return error == 0 ? dos::OK : dosError(error);
}

int FileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? dos::OK : dosError(errno);
}

int FileSystem::renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return dos::OK;
  // Only these three errors, which a file system without RENAME_NOREPLACE can give, lead on to the
  // fallbacks; others are final.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    return errno == EEXIST ? dos::FILE_EXISTS : dosError(errno);
  // A file system that cannot rename without replacing: a second link refuses an existing name too.
  if (::link(from.c_str(), to.c_str()) == 0) {
    // The result is ignored because the new name already exists by now, so the rename counts as
    // done.
    static_cast<void>(::unlink(from.c_str()));  // a second name left over goes at the next start
    return dos::OK;
  }
  if (errno == EEXIST) return dos::FILE_EXISTS;
  // Nor links (FAT): the name is looked at first.
  if (struct stat info{}; ::lstat(to.c_str(), &info) == 0) return dos::FILE_EXISTS;
  return ::rename(from.c_str(), to.c_str()) == 0 ? dos::OK : dosError(errno);
}

int FileSystem::remove(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return dosError(errno);
  return dos::OK;
}

// A visit that returns false leaves ec clear, so stopping early yields OK. A failed increment sets
// ec, ends the loop and is reported after it, though earlier entries have already been visited.
int FileSystem::readDirectory(const std::filesystem::path& directory, const Visit& visit) {
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec);
  if (ec) return dosError(ec.value());
  // Stepping with an error code: the range-for form would throw on a failing directory read.
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    if (!visit(*it)) break;
  }
  return ec ? dosError(ec.value()) : dos::OK;
}

}  // namespace zpa
