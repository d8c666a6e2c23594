#include "platform/Disk.h"

#include <fcntl.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/DosError.h"

namespace zpa {

namespace {

// The hidden name a REPLACE file is written under until close() commits it.
constexpr std::string_view TEMP_PREFIX = ".zpa-";
constexpr std::string_view TEMP_SUFFIX = ".tmp";
constexpr std::uint8_t END_BYTE = 0x1A;
// BASIC's default record length, and its highest record number.
constexpr int DEFAULT_RECORD_LENGTH = 128;
constexpr long MAX_RECORD_NUMBER = 16777215;

int mapErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return dos::FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return dos::WRITE_PROTECTED;
    case ENOSPC:
    case EDQUOT:
      return dos::DISK_FULL;
    case EMFILE:
    case ENFILE:
      return dos::TOO_MANY_FILES;
    default:
      return dos::DEVICE_IO_ERROR;
  }
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool equalNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

bool lessNoCase(const std::string& a, const std::string& b) {
  const auto cmp = [](char x, char y) {
    return static_cast<unsigned char>(upper(x)) < static_cast<unsigned char>(upper(y));
  };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), cmp)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), cmp)) return false;
  return a < b;
}

// One part (name or extension) of an 8.3 name against its pattern part: "*"
// takes the rest of the part, "?" one character or, past the end, nothing.
bool matchPart(std::string_view pattern, std::string_view part) {
  std::size_t j = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (j < part.size()) ++j;
      continue;
    }
    if (j >= part.size() || upper(p) != upper(part[j])) return false;
    ++j;
  }
  return j == part.size();
}

std::pair<std::string_view, std::string_view> splitName(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

bool matchPattern(std::string_view pattern, std::string_view name) {
  if (pattern == "*") return true;  // what a user means by "*"; DOS's own "*" skips extensions
  const auto [patternName, patternExt] = splitName(pattern);
  const auto [baseName, ext] = splitName(name);
  return matchPart(patternName, baseName) && matchPart(patternExt, ext);
}

// Regular files of the directory that the program may see (no Unix hidden files,
// so neither our temporaries).
template <typename Visit>
int eachVisibleFile(const std::filesystem::path& directory, Visit visit) {
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec);
  if (ec) return mapErrno(ec.value());
  // Stepping with an error code: the range-for form would throw on a failing directory read.
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    if (!visit(name)) break;
  }
  return ec ? mapErrno(ec.value()) : dos::OK;
}

// write(2) until everything is out; errno on failure.
int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

int pwriteAll(int fd, std::string_view bytes, off_t offset) {
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return 0;
}

int openFd(const std::filesystem::path& path, int flags) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

struct Disk::OpenFile {
  std::string name;  // as stored (for REPLACE: the name it will be stored under)
  OpenMode mode = OpenMode::INPUT;
  int fd = -1;
  int recordLength = 0;
  bool readOnly = false;  // RANDOM opened for reading only
  std::string input;      // INPUT: the whole file, read at open
  std::size_t position = 0;
  std::filesystem::path tempPath;  // REPLACE
  int failure = 0;                 // REPLACE: the first failed write; close() then commits nothing

  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

Disk::Disk(std::filesystem::path directory) : directory_(std::move(directory)) {}

Disk::~Disk() {
  closeAll();
}

void Disk::failStep(std::optional<long> step, int code) {
  failAt_ = step;
  failCode_ = code;
}

int Disk::step() {
  const long number = steps_++;
  if (killAt_ && *killAt_ == number) ::raise(SIGKILL);
  if (failAt_ && *failAt_ == number) {
    failAt_.reset();
    return failCode_;
  }
  return dos::OK;
}

bool Disk::validName(std::string_view name) {
  // A leading point covers "." and "..", Unix hidden files and our own temporaries,
  // none of which a DOS name can be.
  if (name.empty() || name[0] == '.') return false;
  return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<std::string> Disk::storedName(std::string_view name) const {
  if (!validName(name)) return std::nullopt;
  std::optional<std::string> best;
  eachVisibleFile(directory_, [&](const std::string& stored) {
    if (stored == name) {
      best = stored;
      return false;
    }
    // Two stored names may differ only in case; take the same one every time.
    if (equalNoCase(stored, name) && (!best || stored < *best)) best = stored;
    return true;
  });
  return best;
}

Disk::OpenFile* Disk::find(int handle) const {
  const auto it = files_.find(handle);
  return it == files_.end() ? nullptr : it->second.get();
}

bool Disk::isOpen(std::string_view name) const {
  return std::any_of(files_.begin(), files_.end(),
                     [name](const auto& entry) { return equalNoCase(entry.second->name, name); });
}

std::size_t Disk::spaceFor(std::size_t bytes) const {
  if (!fullAfter_) return bytes;
  return std::min(bytes, static_cast<std::size_t>(std::max(0L, *fullAfter_)));
}

int Disk::consumeSpace(std::size_t bytes) {
  if (!fullAfter_) return dos::OK;
  if (bytes > static_cast<std::size_t>(std::max(0L, *fullAfter_))) {
    // Once full, the disk stays full until the budget is set again.
    *fullAfter_ = 0;
    return dos::DISK_FULL;
  }
  *fullAfter_ -= static_cast<long>(bytes);
  return dos::OK;
}

int Disk::open(std::string_view name, OpenMode mode, int& handle, int recordLength) {
  handle = 0;
  if (!validName(name)) return dos::BAD_FILE_NAME;
  const auto stored = storedName(name);
  const std::string actual = stored ? *stored : std::string(name);
  const std::filesystem::path path = directory_ / actual;

  auto file = std::make_unique<OpenFile>();
  file->name = actual;
  file->mode = mode;

  switch (mode) {
    case OpenMode::INPUT: {
      if (!stored) return dos::FILE_NOT_FOUND;
      const int fd = openFd(path, O_RDONLY);
      if (fd < 0) return errno == EACCES ? dos::PATH_ACCESS_ERROR : mapErrno(errno);
      file->fd = fd;
      std::array<char, 8192> buffer{};
      for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return mapErrno(errno);
        if (n == 0) break;
        file->input.append(buffer.data(), static_cast<std::size_t>(n));
      }
      // The contents are in memory; the handle stays only so the file counts as open.
      ::close(fd);
      file->fd = -1;
      break;
    }
    case OpenMode::OUTPUT:
    case OpenMode::APPEND: {
      if (writeProtected_) return dos::WRITE_PROTECTED;
      // Both modes may cut the file (APPEND drops the end byte), which an open file must not suffer.
      if (isOpen(actual)) return dos::FILE_ALREADY_OPEN;
      const int flags = mode == OpenMode::OUTPUT ? (O_WRONLY | O_CREAT | O_TRUNC) : (O_RDWR | O_CREAT);
      if (const int fault = step(); fault != dos::OK) return fault;
      const int fd = openFd(path, flags);
      if (fd < 0) return mapErrno(errno);
      file->fd = fd;
      if (mode == OpenMode::APPEND) {
        // Appending to a text file goes over its end byte, as BASIC did.
        const off_t size = ::lseek(fd, 0, SEEK_END);
        std::uint8_t last = 0;
        if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last == END_BYTE) {
          if (::ftruncate(fd, size - 1) != 0) return mapErrno(errno);
          ::lseek(fd, 0, SEEK_END);
        }
      }
      break;
    }
    case OpenMode::REPLACE: {
      if (writeProtected_) return dos::WRITE_PROTECTED;
      if (isOpen(actual)) return dos::FILE_ALREADY_OPEN;
      // The new file only takes the old one's place on close, so whether that
      // place can be written is decided here, before anything is written:
      // a directory of that name is no file, and a read-only file stays as it is.
      if (struct stat target {}; ::stat(path.c_str(), &target) == 0) {
        if (!S_ISREG(target.st_mode)) return dos::PATH_ACCESS_ERROR;
        if (::access(path.c_str(), W_OK) != 0 && errno == EACCES) return dos::PATH_ACCESS_ERROR;
      }
      file->tempPath = directory_ / (std::string(TEMP_PREFIX) + actual + std::string(TEMP_SUFFIX));
      if (const int fault = step(); fault != dos::OK) return fault;
      const int fd = openFd(file->tempPath, O_WRONLY | O_CREAT | O_TRUNC);
      if (fd < 0) return mapErrno(errno);
      file->fd = fd;
      struct stat old {};
      if (stored && ::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
      break;
    }
    case OpenMode::RANDOM: {
      file->recordLength = recordLength > 0 ? recordLength : DEFAULT_RECORD_LENGTH;
      if (!stored && writeProtected_) return dos::WRITE_PROTECTED;
      int fd = -1;
      if (writeProtected_) {
        fd = openFd(path, O_RDONLY);
        file->readOnly = true;
      } else {
        if (!stored) {
          if (const int fault = step(); fault != dos::OK) return fault;
        }
        fd = openFd(path, O_RDWR | O_CREAT);
        if (fd < 0 && stored && (errno == EACCES || errno == EROFS || errno == EPERM)) {
          // A file we may only read still serves for reading its records.
          fd = openFd(path, O_RDONLY);
          file->readOnly = true;
        }
      }
      if (fd < 0) return mapErrno(errno);
      file->fd = fd;
      break;
    }
  }

  // Handles are the lowest free numbers, as DOS hands them out.
  int number = 1;
  while (files_.count(number) != 0) ++number;
  files_.emplace(number, std::move(file));
  handle = number;
  return dos::OK;
}

int Disk::close(int handle) {
  const auto it = files_.find(handle);
  if (it == files_.end()) return dos::OK;
  std::unique_ptr<OpenFile> file = std::move(it->second);
  files_.erase(it);
  if (file->mode != OpenMode::REPLACE) {
    const int fd = file->fd;
    file->fd = -1;
    const bool writing = file->mode != OpenMode::INPUT && !file->readOnly;
    const int fault = writing ? step() : dos::OK;
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return mapErrno(errno);
    return fault;
  }

  // REPLACE: the old file goes only when the new one is complete and on the disk.
  int result = file->failure;
  if (result == dos::OK && writeProtected_) result = dos::WRITE_PROTECTED;
  if (result == dos::OK) result = step();
  if (result == dos::OK && ::fsync(file->fd) != 0) result = mapErrno(errno);
  const int fd = file->fd;
  file->fd = -1;
  if (result == dos::OK) result = step();
  if (::close(fd) != 0 && result == dos::OK && errno != EINTR) result = mapErrno(errno);
  if (result == dos::OK) result = step();
  if (result == dos::OK && ::rename(file->tempPath.c_str(), (directory_ / file->name).c_str()) != 0) {
    result = mapErrno(errno);
  }
  if (result != dos::OK) {
    ::unlink(file->tempPath.c_str());
    return result;
  }
  const int dirFd = openFd(directory_, O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return dos::OK;
}

void Disk::abandon(int handle) {
  const auto it = files_.find(handle);
  if (it == files_.end()) return;
  std::unique_ptr<OpenFile> file = std::move(it->second);
  files_.erase(it);
  if (file->mode == OpenMode::REPLACE) ::unlink(file->tempPath.c_str());
}

void Disk::closeAll() {
  std::vector<int> handles;
  for (const auto& [number, file] : files_) handles.push_back(number);
  for (int number : handles) {
    // An unfinished replacement is dropped: the old file is worth more than half a new one.
    if (find(number)->mode == OpenMode::REPLACE) {
      abandon(number);
    } else {
      close(number);
    }
  }
}

int Disk::write(int handle, std::string_view bytes) {
  OpenFile* file = find(handle);
  if (file == nullptr) return dos::BAD_FILE_NUMBER;
  if (file->mode == OpenMode::INPUT || file->mode == OpenMode::RANDOM) return dos::BAD_FILE_MODE;
  int result = dos::OK;
  if (writeProtected_) {
    result = dos::WRITE_PROTECTED;
  } else {
    // A write that overfills the disk keeps the bytes that fit, as DOS does.
    const std::size_t fits = spaceFor(bytes.size());
    const int fault = step();
    const int error = fault != dos::OK ? 0 : writeAll(file->fd, bytes.substr(0, fits));
    if (fault != dos::OK) {
      result = fault;
    } else if (error != 0) {
      result = mapErrno(error);
    } else {
      result = consumeSpace(fits);
      if (fits < bytes.size()) result = consumeSpace(bytes.size() - fits);
    }
  }
  if (result != dos::OK && file->failure == dos::OK) file->failure = result;
  return result;
}

bool Disk::endOfFile(int handle) const {
  const OpenFile* file = find(handle);
  if (file == nullptr || file->mode != OpenMode::INPUT) return true;
  return file->position >= file->input.size() ||
         static_cast<std::uint8_t>(file->input[file->position]) == END_BYTE;
}

int Disk::readByte(int handle, std::uint8_t& byte) {
  OpenFile* file = find(handle);
  if (file == nullptr) return dos::BAD_FILE_NUMBER;
  if (file->mode != OpenMode::INPUT) return dos::BAD_FILE_MODE;
  if (endOfFile(handle)) return dos::INPUT_PAST_END;
  byte = static_cast<std::uint8_t>(file->input[file->position++]);
  return dos::OK;
}

int Disk::readBytes(int handle, std::size_t count, std::string& bytes) {
  bytes.clear();
  OpenFile* file = find(handle);
  if (file == nullptr) return dos::BAD_FILE_NUMBER;
  if (file->mode != OpenMode::INPUT) return dos::BAD_FILE_MODE;
  const std::size_t n = std::min(count, file->input.size() - file->position);
  bytes.assign(file->input, file->position, n);
  file->position += n;
  return dos::OK;
}

int Disk::readLine(int handle, std::string& line) {
  line.clear();
  OpenFile* file = find(handle);
  if (file == nullptr) return dos::BAD_FILE_NUMBER;
  if (file->mode != OpenMode::INPUT) return dos::BAD_FILE_MODE;
  if (endOfFile(handle)) return dos::INPUT_PAST_END;
  const std::string& in = file->input;
  std::size_t& pos = file->position;
  while (pos < in.size()) {
    const char c = in[pos];
    if (static_cast<std::uint8_t>(c) == END_BYTE) break;  // stays: endOfFile sees it
    ++pos;
    if (c == '\n') break;
    if (c == '\r') {
      if (pos < in.size() && in[pos] == '\n') ++pos;
      break;
    }
    line.push_back(c);
  }
  return dos::OK;
}

int Disk::getRecord(int handle, long number, std::string& record) {
  record.clear();
  OpenFile* file = find(handle);
  if (file == nullptr) return dos::BAD_FILE_NUMBER;
  if (file->mode != OpenMode::RANDOM) return dos::BAD_FILE_MODE;
  if (number < 1 || number > MAX_RECORD_NUMBER) return dos::BAD_RECORD_NUMBER;
  const auto length = static_cast<std::size_t>(file->recordLength);
  // Past the end (or the rest of a short last record) reads as zero bytes.
  record.assign(length, '\0');
  const off_t offset = static_cast<off_t>(number - 1) * file->recordLength;
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n =
        ::pread(file->fd, record.data() + done, length - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return mapErrno(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return dos::OK;
}

int Disk::putRecord(int handle, long number, std::string_view record) {
  OpenFile* file = find(handle);
  if (file == nullptr) return dos::BAD_FILE_NUMBER;
  if (file->mode != OpenMode::RANDOM) return dos::BAD_FILE_MODE;
  if (number < 1 || number > MAX_RECORD_NUMBER) return dos::BAD_RECORD_NUMBER;
  if (writeProtected_ || file->readOnly) return dos::WRITE_PROTECTED;
  const auto length = static_cast<std::size_t>(file->recordLength);
  // As LSET fills a record buffer: cut to the record length, blanks after the text.
  std::string buffer(record.substr(0, length));
  buffer.resize(length, ' ');
  const off_t offset = static_cast<off_t>(number - 1) * file->recordLength;
  struct stat info {};
  if (::fstat(file->fd, &info) != 0) return mapErrno(errno);
  const std::size_t gap = offset > info.st_size ? static_cast<std::size_t>(offset - info.st_size) : 0;
  // A record is written whole or not at all, so a full disk never leaves half of one.
  if (spaceFor(length + gap) < length + gap) return consumeSpace(length + gap);
  if (const int fault = step(); fault != dos::OK) return fault;
  const int error = pwriteAll(file->fd, buffer, offset);
  if (error != 0) return mapErrno(error);
  return consumeSpace(length + gap);
}

long Disk::length(int handle) const {
  const OpenFile* file = find(handle);
  if (file == nullptr) return 0;
  if (file->mode == OpenMode::INPUT) return static_cast<long>(file->input.size());
  struct stat info {};
  if (::fstat(file->fd, &info) != 0) return 0;
  return static_cast<long>(info.st_size);
}

int Disk::exists(std::string_view name) const {
  if (!validName(name)) return dos::BAD_FILE_NAME;
  return storedName(name) ? dos::OK : dos::FILE_NOT_FOUND;
}

int Disk::remove(std::string_view name) {
  if (!validName(name)) return dos::BAD_FILE_NAME;
  const auto stored = storedName(name);
  if (!stored) return dos::FILE_NOT_FOUND;
  if (isOpen(*stored)) return dos::FILE_ALREADY_OPEN;
  if (writeProtected_) return dos::WRITE_PROTECTED;
  if (const int fault = step(); fault != dos::OK) return fault;
  if (::unlink((directory_ / *stored).c_str()) != 0) return mapErrno(errno);
  return dos::OK;
}

int Disk::list(std::string_view pattern, std::vector<std::string>& names) const {
  names.clear();
  if (pattern.empty() || pattern.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return dos::BAD_FILE_NAME;
  }
  const int result = eachVisibleFile(directory_, [&](const std::string& name) {
    if (matchPattern(pattern, name)) names.push_back(name);
    return true;
  });
  if (result != dos::OK) return result;
  std::sort(names.begin(), names.end(), lessNoCase);
  return names.empty() ? dos::FILE_NOT_FOUND : dos::OK;
}

}  // namespace zpa
