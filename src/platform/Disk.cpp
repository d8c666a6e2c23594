#include "platform/Disk.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

#include "platform/DosError.h"
#include "platform/DosText.h"

namespace zpa {

namespace {

// The hidden name a REPLACE file is written under until close() commits it.
constexpr std::string_view TEMP_PREFIX = ".zpa-";
constexpr std::string_view TEMP_SUFFIX = ".tmp";
constexpr auto END_BYTE = static_cast<std::uint8_t>(DOS_END_BYTE);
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

// Entries of the directory that the program may see: no Unix hidden files (so
// neither our temporaries) and no directories; with filesOnly, only regular files.
template <typename Visit>
int eachVisibleFile(const std::filesystem::path& directory, bool filesOnly, Visit visit) {
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec);
  if (ec) return mapErrno(ec.value());
  // Stepping with an error code: the range-for form would throw on a failing directory read.
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    if (it->is_directory(typeError)) continue;
    if (filesOnly && !it->is_regular_file(typeError)) continue;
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
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return 0;
}

// pread(2) until count bytes or the end; errno on failure.
int preadAll(int fd, char* into, std::size_t count, off_t offset, std::size_t& done) {
  done = 0;
  while (done < count) {
    const ssize_t n = ::pread(fd, into + done, count - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Never blocks in open (a FIFO put in a file's place) and never follows a link
// at the last component; callers check the type before and after.
int openFd(const std::filesystem::path& path, int flags) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool isRegular(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The rollback journal: the file's length before the change and the old bytes
// of every record the change overwrites, closed by a checksum over all of it.
// Written as text fields, so that it reads the same on any machine.
constexpr std::string_view JOURNAL_MAGIC = "zPA rollback journal 1\n";
constexpr std::size_t MAX_JOURNAL_BYTES = 1 << 20;

std::uint64_t checksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string numberField(unsigned long long value, int width) {
  std::string digits = std::to_string(value);
  return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(digits.size(), width), '0') +
         digits;
}

struct JournalEntry {
  off_t offset = 0;
  std::string bytes;
};

// Which file an open descriptor is: device, inode and the moment it was made
// (an inode number is given out again once its file is gone; 0 where the
// file system keeps no such moment).
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  unsigned long long born = 0;  // nanoseconds
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(int fd) {
  FileIdentity id;
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) == 0) {
    id.device = (static_cast<unsigned long long>(info.stx_dev_major) << 32) | info.stx_dev_minor;
    id.inode = info.stx_ino;
    if ((info.stx_mask & STATX_BTIME) != 0) {
      id.born =
          static_cast<unsigned long long>(info.stx_btime.tv_sec) * 1000000000ULL + info.stx_btime.tv_nsec;
    }
  }
  return id;
}

struct Journal {
  // The file it belongs to: a file put in its place since (a copy, an import)
  // is another file, and the journal is not for it.
  FileIdentity file;
  off_t length = 0;  // of the file before the change
  std::vector<JournalEntry> entries;
};

std::string encodeJournal(const Journal& journal) {
  std::string out(JOURNAL_MAGIC);
  out += numberField(journal.file.device, 20) + " " + numberField(journal.file.inode, 20) + " " +
         numberField(journal.file.born, 20) + " " +
         numberField(static_cast<unsigned long long>(journal.length), 20) + " " +
         numberField(journal.entries.size(), 10) + "\n";
  for (const JournalEntry& e : journal.entries) {
    out += numberField(static_cast<unsigned long long>(e.offset), 20) + " " +
           numberField(e.bytes.size(), 10) + "\n" + e.bytes;
  }
  out += numberField(checksum(out), 20) + "\n";
  return out;
}

bool readField(std::string_view& in, std::size_t width, char end, unsigned long long& value) {
  if (in.size() < width + 1 || in[width] != end) return false;
  value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    if (in[i] < '0' || in[i] > '9') return false;
    value = value * 10 + static_cast<unsigned long long>(in[i] - '0');
  }
  in.remove_prefix(width + 1);
  return true;
}

// False for anything but a whole journal: one cut short by a crash, or emptied
// when its change was complete.
bool decodeJournal(std::string_view bytes, Journal& journal) {
  if (bytes.size() < JOURNAL_MAGIC.size() + 21 || bytes.substr(0, JOURNAL_MAGIC.size()) != JOURNAL_MAGIC) {
    return false;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - 21);
  std::string_view tail = bytes.substr(bytes.size() - 21);
  unsigned long long sum = 0;
  if (!readField(tail, 20, '\n', sum) || sum != checksum(body)) return false;
  std::string_view in = body.substr(JOURNAL_MAGIC.size());
  unsigned long long length = 0;
  unsigned long long count = 0;
  if (!readField(in, 20, ' ', journal.file.device) || !readField(in, 20, ' ', journal.file.inode) ||
      !readField(in, 20, ' ', journal.file.born) || !readField(in, 20, ' ', length) ||
      !readField(in, 10, '\n', count)) {
    return false;
  }
  journal.length = static_cast<off_t>(length);
  journal.entries.clear();
  for (unsigned long long i = 0; i < count; ++i) {
    unsigned long long offset = 0;
    unsigned long long size = 0;
    if (!readField(in, 20, ' ', offset) || !readField(in, 10, '\n', size) || in.size() < size) return false;
    journal.entries.push_back({static_cast<off_t>(offset), std::string(in.substr(0, size))});
    in.remove_prefix(size);
  }
  return in.empty();
}

constexpr std::string_view JOURNAL_SUFFIX = ".jnl";
// A line longer than BASIC's longest string is cut; one that runs on past
// MAX_LINE_SKIP more bytes ends the file there, so that no reader follows it for ever.
constexpr std::size_t MAX_LINE = 32767;
constexpr std::size_t MAX_LINE_SKIP = 1 << 20;
constexpr std::size_t READ_CHUNK = 16384;

// An advisory lock on an open file, given up when the scope ends.
class FileLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {}
  ~FileLock() { ::flock(fd_, LOCK_UN); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  static bool tryTake(int fd) {
    int rc = 0;
    do {
      rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
  }

 private:
  int fd_;
};

}  // namespace

struct Disk::OpenFile {
  std::string name;  // as stored (for REPLACE: the name it will be stored under)
  OpenMode mode = OpenMode::INPUT;
  int fd = -1;
  int recordLength = 0;
  bool readOnly = false;     // RANDOM that may only be read
  int readOnlyCode = 0;      // what a write to it reports
  bool created = false;      // made by this open: the directory is synced on close
  int damaged = 0;           // RANDOM: a change could not be rolled back; the journal on the disk will
  std::string buffer;        // INPUT: the bytes read ahead
  std::size_t position = 0;  // in buffer
  bool atEnd = false;        // INPUT: nothing more to read
  int readError = 0;
  std::filesystem::path tempPath;  // REPLACE
  int failure = 0;                 // REPLACE: the first failed write; close() then commits nothing

  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

struct Disk::Target {
  std::filesystem::path path;  // what is opened: the name's path, or a link's end inside the directory
  bool exists = false;
  bool link = false;
};

Disk::Disk(std::filesystem::path directory) : directory_(std::move(directory)) {
  std::error_code ec;
  realDirectory_ = std::filesystem::canonical(directory_, ec);
  if (ec) realDirectory_ = directory_;
}

Disk::~Disk() {
  closeAll();
}

void Disk::failStep(std::optional<long> step, int code) {
  failAt_ = step;
  failCode_ = code;
}

int Disk::step(DiskStep kind) {
  if (trace_ != nullptr) trace_->push_back(kind);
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
  std::optional<std::string> stored;
  if (lookUp(name, stored) != dos::OK) return std::nullopt;
  return stored;
}

int Disk::lookUp(std::string_view name, std::optional<std::string>& stored) const {
  stored.reset();
  if (!validName(name)) return dos::OK;
  if (directoryReadFault_) return *directoryReadFault_;
  std::optional<std::string> best;
  const int error = eachVisibleFile(directory_, false, [&](const std::string& found) {
    if (found == name) {
      best = found;
      return false;
    }
    // Two stored names may differ only in case; take the same one every time.
    if (equalNoCase(found, name) && (!best || found < *best)) best = found;
    return true;
  });
  if (error != dos::OK) return error;
  stored = best;
  return dos::OK;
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

int Disk::inspect(const std::string& stored, bool forWriting, Target& target) const {
  target = Target{};
  target.path = directory_ / stored;
  struct stat info {};
  if (::lstat(target.path.c_str(), &info) != 0) {
    if (errno == ENOENT) return dos::OK;
    return mapErrno(errno);
  }
  target.exists = true;
  if (S_ISLNK(info.st_mode)) {
    target.link = true;
    // A write through a link would land wherever the link points.
    if (forWriting) return dos::NOT_A_FILE;
    std::error_code ec;
    const std::filesystem::path end = std::filesystem::canonical(target.path, ec);
    if (ec) return dos::FILE_NOT_FOUND;  // a dangling link
    const std::string inside = realDirectory_.string() + "/";
    if (end.string().compare(0, inside.size(), inside) != 0) return dos::NOT_A_FILE;
    if (::stat(end.c_str(), &info) != 0) return mapErrno(errno);
    target.path = end;
  }
  return S_ISREG(info.st_mode) ? dos::OK : dos::NOT_A_FILE;
}

int Disk::syncDirectory() {
  if (const int fault = step(DiskStep::SYNC_DIRECTORY); fault != dos::OK) return fault;
  int fd = -1;
  do {
    fd = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return mapErrno(errno);
  const int result = ::fsync(fd) == 0 ? dos::OK : mapErrno(errno);
  ::close(fd);
  return result;
}

int Disk::createExclusive(const std::filesystem::path& path, int flags, int& fd) {
  fd = -1;
  if (const int fault = step(DiskStep::CREATE); fault != dos::OK) return fault;
  fd = openFd(path, flags | O_CREAT | O_EXCL);
  if (fd < 0) return errno == EEXIST ? dos::FILE_EXISTS : mapErrno(errno);
  return dos::OK;
}

int Disk::removePath(const std::filesystem::path& path) {
  if (const int fault = step(DiskStep::REMOVE); fault != dos::OK) return fault;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return mapErrno(errno);
  return dos::OK;
}

std::filesystem::path Disk::journalPath(const std::string& stored) const {
  return directory_ / (std::string(TEMP_PREFIX) + stored + std::string(JOURNAL_SUFFIX));
}

int Disk::openInput(OpenFile& file, const Target& target) {
  if (!target.exists) return dos::FILE_NOT_FOUND;
  file.fd = openFd(target.path, O_RDONLY);
  if (file.fd < 0) {
    if (errno == EACCES) return dos::PATH_ACCESS_ERROR;
    return errno == ELOOP ? dos::NOT_A_FILE : mapErrno(errno);
  }
  // Something may have taken the file's place since it was looked at.
  if (!isRegular(file.fd)) return dos::NOT_A_FILE;
  return dos::OK;
}

int Disk::openRandom(OpenFile& file, const Target& target) {
  if (!target.exists) {
    if (writeProtected_) return dos::WRITE_PROTECTED;
    const int error = createExclusive(target.path, O_RDWR, file.fd);
    if (error != dos::OK) return error;
    file.created = true;
    return syncDirectory();
  }
  if (target.link) {
    // A link inside the directory serves for reading its records, never for writing them.
    file.fd = openFd(target.path, O_RDONLY);
    file.readOnly = true;
    file.readOnlyCode = dos::NOT_A_FILE;
  } else {
    file.fd = openFd(target.path, O_RDWR);
    if (file.fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
      // A file we may only read still serves for reading its records.
      file.fd = openFd(target.path, O_RDONLY);
      file.readOnly = true;
      file.readOnlyCode = dos::WRITE_PROTECTED;
      // Not even readable: that is no write protection.
      if (file.fd < 0 && errno == EACCES) return dos::PATH_ACCESS_ERROR;
    }
  }
  if (file.fd < 0) return mapErrno(errno);
  if (!isRegular(file.fd)) return dos::NOT_A_FILE;
  // A change that a crash interrupted is undone before anything is read.
  const std::filesystem::path journal = journalPath(file.name);
  struct stat info {};
  if (::lstat(journal.c_str(), &info) == 0) {
    if (file.readOnly || writeProtected_) return file.readOnly ? file.readOnlyCode : dos::WRITE_PROTECTED;
    return recoverJournal(file.fd, journal);
  }
  return dos::OK;
}

int Disk::recoverJournal(int fd, const std::filesystem::path& journalFile) {
  // A change in progress holds the file's lock: its journal is no crash's.
  // That can only be another program on the same files; it finishes its own change.
  if (!FileLock::tryTake(fd)) return dos::OK;
  const FileLock held(fd);
  std::string bytes;
  const int jfd = openFd(journalFile, O_RDONLY);
  if (jfd >= 0) {
    if (isRegular(jfd)) {
      std::array<char, 8192> chunk{};
      for (;;) {
        const ssize_t n = ::read(jfd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || bytes.size() > MAX_JOURNAL_BYTES) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
      }
    }
    ::close(jfd);
  }
  Journal journal;
  if (decodeJournal(bytes, journal) && journal.file == identityOf(fd)) {
    for (const JournalEntry& e : journal.entries) {
      if (const int fault = step(DiskStep::WRITE); fault != dos::OK) return fault;
      if (const int error = pwriteAll(fd, e.bytes, e.offset); error != 0) return mapErrno(error);
    }
    if (const int fault = step(DiskStep::TRUNCATE); fault != dos::OK) return fault;
    if (::ftruncate(fd, journal.length) != 0) return mapErrno(errno);
    if (const int fault = step(DiskStep::SYNC); fault != dos::OK) return fault;
    if (::fsync(fd) != 0) return mapErrno(errno);
  }
  // A journal cut short never reached the file; an empty one belongs to a finished change;
  // one of another file (this one was put in its place since) says nothing about this one.
  if (const int error = removePath(journalFile); error != dos::OK) return error;
  return syncDirectory();
}

int Disk::open(std::string_view name, OpenMode mode, int& handle, int recordLength) {
  handle = 0;
  if (!validName(name)) return dos::BAD_FILE_NAME;
  // A directory that cannot be read hides whether the file is there under
  // another case: nothing is opened then, least of all a replacement.
  std::optional<std::string> stored;
  if (const int error = lookUp(name, stored); error != dos::OK) return error;
  const std::string actual = stored ? *stored : std::string(name);

  auto file = std::make_unique<OpenFile>();
  file->name = actual;
  file->mode = mode;
  Target target;
  const bool forWriting = mode != OpenMode::INPUT && mode != OpenMode::RANDOM;
  if (forWriting) {
    if (writeProtected_) return dos::WRITE_PROTECTED;
    // Each of them may cut the file or put another in its place, which an open file must not suffer.
    if (isOpen(actual)) return dos::FILE_ALREADY_OPEN;
  }
  if (const int error = inspect(actual, forWriting, target); error != dos::OK) {
    // A name taken by something that is no file is taken all the same.
    if (mode == OpenMode::NEW && target.exists) return dos::FILE_EXISTS;
    return error;
  }

  switch (mode) {
    case OpenMode::INPUT:
      if (const int error = openInput(*file, target); error != dos::OK) return error;
      break;
    case OpenMode::NEW:
      if (target.exists) return dos::FILE_EXISTS;
      [[fallthrough]];
    case OpenMode::OUTPUT:
    case OpenMode::APPEND: {
      const int access = mode == OpenMode::APPEND ? O_RDWR : O_WRONLY;
      if (!target.exists) {
        if (const int error = createExclusive(target.path, access, file->fd); error != dos::OK) return error;
        file->created = true;
        break;
      }
      if (const int fault = step(DiskStep::WRITE); fault != dos::OK) return fault;
      file->fd = openFd(target.path, access | (mode == OpenMode::OUTPUT ? O_TRUNC : 0));
      if (file->fd < 0) return mapErrno(errno);
      if (!isRegular(file->fd)) return dos::NOT_A_FILE;
      if (mode == OpenMode::APPEND) {
        // Appending to a text file goes over its end byte, as BASIC did.
        const off_t size = ::lseek(file->fd, 0, SEEK_END);
        std::uint8_t last = 0;
        if (size > 0 && ::pread(file->fd, &last, 1, size - 1) == 1 && last == END_BYTE) {
          if (const int fault = step(DiskStep::TRUNCATE); fault != dos::OK) return fault;
          if (::ftruncate(file->fd, size - 1) != 0) return mapErrno(errno);
          ::lseek(file->fd, 0, SEEK_END);
        }
      }
      break;
    }
    case OpenMode::REPLACE: {
      // The new file only takes the old one's place on close, so whether that
      // place can be written is decided here, before anything is written:
      // a read-only file stays as it is.
      if (target.exists && ::access(target.path.c_str(), W_OK) != 0 && errno == EACCES) {
        return dos::PATH_ACCESS_ERROR;
      }
      file->tempPath = directory_ / (std::string(TEMP_PREFIX) + actual + std::string(TEMP_SUFFIX));
      // Whatever holds the temporary's name (left by a crash, or planted) goes;
      // the temporary itself is made new, never through a link.
      if (struct stat old{}; ::lstat(file->tempPath.c_str(), &old) == 0) {
        if (const int error = removePath(file->tempPath); error != dos::OK) return error;
      }
      if (const int error = createExclusive(file->tempPath, O_WRONLY, file->fd); error != dos::OK) {
        return error;
      }
      struct stat old {};
      if (target.exists && ::stat(target.path.c_str(), &old) == 0) ::fchmod(file->fd, old.st_mode & 07777);
      break;
    }
    case OpenMode::RANDOM:
      file->recordLength = recordLength > 0 ? recordLength : DEFAULT_RECORD_LENGTH;
      if (const int error = openRandom(*file, target); error != dos::OK) return error;
      break;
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
  const int fd = file->fd;
  file->fd = -1;
  if (file->mode == OpenMode::INPUT || file->mode == OpenMode::RANDOM) {
    // Records are synced as they are written.
    if (fd >= 0) ::close(fd);
    return dos::OK;
  }

  // Sequential output is on the disk before it counts as written; for REPLACE
  // the old file goes only when the new one is complete and on the disk.
  int result = file->mode == OpenMode::REPLACE ? file->failure : dos::OK;
  if (result == dos::OK && writeProtected_ && file->mode == OpenMode::REPLACE) result = dos::WRITE_PROTECTED;
  if (result == dos::OK) result = step(DiskStep::SYNC);
  if (result == dos::OK && ::fsync(fd) != 0) result = mapErrno(errno);
  const int closeFault = step(DiskStep::CLOSE);
  if (::close(fd) != 0 && result == dos::OK && errno != EINTR) result = mapErrno(errno);
  if (result == dos::OK) result = closeFault;
  if (file->mode != OpenMode::REPLACE) {
    if (result == dos::OK && file->created) result = syncDirectory();
    return result;
  }
  // The old file keeps a second name (a hard link) until the directory holds
  // the new one for sure: should the directory's sync fail, the old file goes
  // back (and a new file goes), so that a save reported as failed leaves what
  // was there. Only where the file system has no hard links does a failed sync
  // leave the new file in place. What a crash leaves under it goes at the next start.
  const std::filesystem::path target = directory_ / file->name;
  const std::filesystem::path kept = directory_ / (std::string(TEMP_PREFIX) + file->name + ".old-" +
                                                   std::to_string(::getpid()) + std::string(TEMP_SUFFIX));
  bool keeping = false;
  bool hadOld = false;
  if (result == dos::OK) {
    if (struct stat old{}; ::lstat(kept.c_str(), &old) == 0) removePath(kept);
    struct stat old {};
    hadOld = ::lstat(target.c_str(), &old) == 0;
    keeping = hadOld && ::link(target.c_str(), kept.c_str()) == 0;
    // An old file that cannot be kept aside is replaced all the same only
    // where the file system has no hard links; any other refusal (the name
    // taken, an I/O error) ends the save before anything changes.
    if (hadOld && !keeping && errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK &&
        errno != ENOSYS) {
      result = mapErrno(errno);
    }
  }
  if (result == dos::OK) result = step(DiskStep::RENAME);
  if (result == dos::OK && ::rename(file->tempPath.c_str(), target.c_str()) != 0) result = mapErrno(errno);
  if (result != dos::OK) {
    ::unlink(file->tempPath.c_str());
    if (keeping) ::unlink(kept.c_str());
    return result;
  }
  result = syncDirectory();
  if (result != dos::OK &&
      (keeping ? ::rename(kept.c_str(), target.c_str()) == 0 : !hadOld && ::unlink(target.c_str()) == 0)) {
    syncDirectory();
    return result;
  }
  if (keeping) ::unlink(kept.c_str());
  return result;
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
    const int fault = step(DiskStep::WRITE);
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

bool Disk::fill(OpenFile& file) const {
  if (file.position < file.buffer.size()) return true;
  if (file.atEnd) return false;
  file.buffer.resize(READ_CHUNK);
  file.position = 0;
  for (;;) {
    const ssize_t n = ::read(file.fd, file.buffer.data(), file.buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) file.readError = mapErrno(errno);
    if (n <= 0) {
      file.buffer.clear();
      file.atEnd = true;
      return false;
    }
    file.buffer.resize(static_cast<std::size_t>(n));
    return true;
  }
}

bool Disk::endOfFile(int handle) const {
  OpenFile* file = find(handle);
  if (file == nullptr || file->mode != OpenMode::INPUT) return true;
  return !fill(*file) || static_cast<std::uint8_t>(file->buffer[file->position]) == END_BYTE;
}

int Disk::readByte(int handle, std::uint8_t& byte) {
  OpenFile* file = find(handle);
  if (file == nullptr) return dos::BAD_FILE_NUMBER;
  if (file->mode != OpenMode::INPUT) return dos::BAD_FILE_MODE;
  if (!fill(*file) || static_cast<std::uint8_t>(file->buffer[file->position]) == END_BYTE) {
    return file->readError != dos::OK ? file->readError : dos::INPUT_PAST_END;
  }
  byte = static_cast<std::uint8_t>(file->buffer[file->position++]);
  return dos::OK;
}

int Disk::readBytes(int handle, std::size_t count, std::string& bytes) {
  bytes.clear();
  OpenFile* file = find(handle);
  if (file == nullptr) return dos::BAD_FILE_NUMBER;
  if (file->mode != OpenMode::INPUT) return dos::BAD_FILE_MODE;
  while (bytes.size() < count && fill(*file)) {
    const std::size_t n = std::min(count - bytes.size(), file->buffer.size() - file->position);
    bytes.append(file->buffer, file->position, n);
    file->position += n;
  }
  return file->readError;
}

int Disk::readLine(int handle, std::string& line) {
  line.clear();
  OpenFile* file = find(handle);
  if (file == nullptr) return dos::BAD_FILE_NUMBER;
  if (file->mode != OpenMode::INPUT) return dos::BAD_FILE_MODE;
  if (endOfFile(handle)) return file->readError != dos::OK ? file->readError : dos::INPUT_PAST_END;
  std::size_t skipped = 0;
  while (fill(*file)) {
    const char c = file->buffer[file->position];
    if (static_cast<std::uint8_t>(c) == END_BYTE) break;  // stays: endOfFile sees it
    ++file->position;
    if (c == '\n') break;
    if (c == '\r') {
      if (fill(*file) && file->buffer[file->position] == '\n') ++file->position;
      break;
    }
    if (line.size() < MAX_LINE) {
      line.push_back(c);
    } else if (++skipped > MAX_LINE_SKIP) {
      file->buffer.clear();
      file->position = 0;
      file->atEnd = true;
      break;
    }
  }
  return file->readError;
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
  if (const int error = preadAll(file->fd, record.data(), length, offset, done); error != 0) {
    return mapErrno(error);
  }
  return dos::OK;
}

int Disk::putRecord(int handle, long number, std::string_view record) {
  const RecordWrite one{number, record};
  return putRecords(handle, std::span<const RecordWrite>(&one, 1));
}

bool Disk::rollBack(OpenFile& file, std::string_view journalBytes) {
  Journal journal;
  decodeJournal(journalBytes, journal);
  // Tried twice: a passing fault should not leave the file for the next opening to put right.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool done = true;
    for (const JournalEntry& e : journal.entries) {
      done = done && step(DiskStep::WRITE) == dos::OK && pwriteAll(file.fd, e.bytes, e.offset) == 0;
    }
    done = done && step(DiskStep::TRUNCATE) == dos::OK && ::ftruncate(file.fd, journal.length) == 0;
    done = done && step(DiskStep::SYNC) == dos::OK && ::fsync(file.fd) == 0;
    if (done) return true;
  }
  return false;
}

int Disk::putRecords(int handle, std::span<const RecordWrite> records) {
  OpenFile* file = find(handle);
  if (file == nullptr) return dos::BAD_FILE_NUMBER;
  if (file->mode != OpenMode::RANDOM) return dos::BAD_FILE_MODE;
  for (const RecordWrite& r : records) {
    if (r.number < 1 || r.number > MAX_RECORD_NUMBER) return dos::BAD_RECORD_NUMBER;
  }
  if (writeProtected_) return dos::WRITE_PROTECTED;
  if (file->readOnly && file->readOnlyCode == dos::WRITE_PROTECTED) {
    // The protection may have gone since the file was opened (the user made it
    // writable again): the same file opened anew serves from now on.
    const int fd = openFd(directory_ / file->name, O_RDWR);
    struct stat was {};
    struct stat now {};
    if (fd >= 0 && ::fstat(file->fd, &was) == 0 && ::fstat(fd, &now) == 0 && was.st_ino == now.st_ino &&
        was.st_dev == now.st_dev) {
      ::close(file->fd);
      file->fd = fd;
      file->readOnly = false;
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  if (file->readOnly) return file->readOnlyCode;
  if (file->damaged != dos::OK) return file->damaged;
  const auto length = static_cast<std::size_t>(file->recordLength);
  // Held for the whole change, so that no opening of the file takes the journal for a crash's.
  ::flock(file->fd, LOCK_EX);
  const FileLock held(file->fd);
  struct stat info {};
  if (::fstat(file->fd, &info) != 0) return mapErrno(errno);

  // The journal keeps what the change overwrites; what it adds goes with the old length.
  Journal journal;
  journal.file = identityOf(file->fd);
  journal.length = info.st_size;
  off_t end = info.st_size;
  for (const RecordWrite& r : records) {
    const off_t offset = static_cast<off_t>(r.number - 1) * file->recordLength;
    end = std::max(end, offset + static_cast<off_t>(length));
    if (offset >= info.st_size) continue;
    JournalEntry entry;
    entry.offset = offset;
    entry.bytes.resize(std::min<std::size_t>(length, static_cast<std::size_t>(info.st_size - offset)));
    std::size_t done = 0;
    if (const int error = preadAll(file->fd, entry.bytes.data(), entry.bytes.size(), offset, done);
        error != 0) {
      return mapErrno(error);
    }
    entry.bytes.resize(done);
    journal.entries.push_back(std::move(entry));
  }
  const std::string journalBytes = encodeJournal(journal);
  const auto growth = static_cast<std::size_t>(end - info.st_size);
  // All of it is written or nothing, so a full disk never leaves half a change.
  // The journal's room is needed only while it lasts: what stays taken is the growth.
  if (spaceFor(journalBytes.size() + growth) < journalBytes.size() + growth) {
    return consumeSpace(journalBytes.size() + growth);
  }

  const std::filesystem::path journalFile = journalPath(file->name);
  if (struct stat old{}; ::lstat(journalFile.c_str(), &old) == 0) {
    if (const int error = removePath(journalFile); error != dos::OK) return error;
  }
  int jfd = -1;
  if (const int error = createExclusive(journalFile, O_RDWR, jfd); error != dos::OK) return error;
  const auto giveUp = [&](int error) {
    ::close(jfd);
    ::unlink(journalFile.c_str());
    return error;
  };
  int error = step(DiskStep::WRITE);
  if (error == dos::OK) {
    if (const int e = writeAll(jfd, journalBytes); e != 0) error = mapErrno(e);
  }
  if (error == dos::OK) error = step(DiskStep::SYNC);
  if (error == dos::OK && ::fsync(jfd) != 0) error = mapErrno(errno);
  if (error == dos::OK) error = syncDirectory();
  if (error != dos::OK) return giveUp(error);

  // From here on a failure puts the old bytes back; should even that fail, the
  // journal stays and the next opening of the file finishes the job.
  const auto undo = [&](int failure) {
    if (!rollBack(*file, journalBytes)) {
      file->damaged = failure;
      ::close(jfd);
      return failure;
    }
    return giveUp(failure);
  };
  std::string buffer;
  for (const RecordWrite& r : records) {
    // As LSET fills a record buffer: cut to the record length, blanks after the text.
    buffer.assign(r.bytes.substr(0, length));
    buffer.resize(length, ' ');
    error = step(DiskStep::WRITE);
    if (error == dos::OK) {
      if (const int e = pwriteAll(file->fd, buffer, static_cast<off_t>(r.number - 1) * file->recordLength);
          e != 0) {
        error = mapErrno(e);
      }
    }
    if (error != dos::OK) return undo(error);
  }
  error = step(DiskStep::SYNC);
  if (error == dos::OK && ::fsync(file->fd) != 0) error = mapErrno(errno);
  if (error != dos::OK) return undo(error);
  consumeSpace(growth);

  // The change counts from the moment the emptied journal is on the disk.
  error = step(DiskStep::TRUNCATE);
  if (error == dos::OK && ::ftruncate(jfd, 0) != 0) error = mapErrno(errno);
  if (error != dos::OK) return undo(error);
  error = step(DiskStep::SYNC);
  if (error == dos::OK && ::fsync(jfd) != 0) error = mapErrno(errno);
  if (error != dos::OK) {
    // Whether the journal is empty on the disk is unknown: it is made whole again before the undo.
    const bool whole = step(DiskStep::WRITE) == dos::OK && pwriteAll(jfd, journalBytes, 0) == 0 &&
                       step(DiskStep::SYNC) == dos::OK && ::fsync(jfd) == 0;
    if (!whole) {
      file->damaged = error;
      ::close(jfd);
      return error;
    }
    return undo(error);
  }
  ::close(jfd);
  // An empty journal left behind means nothing; the next change or opening removes it.
  if (removePath(journalFile) != dos::OK) removePath(journalFile);
  return dos::OK;
}

long Disk::length(int handle) const {
  const OpenFile* file = find(handle);
  if (file == nullptr) return 0;
  struct stat info {};
  if (::fstat(file->fd, &info) != 0) return 0;
  return static_cast<long>(info.st_size);
}

int Disk::exists(std::string_view name) const {
  if (!validName(name)) return dos::BAD_FILE_NAME;
  std::optional<std::string> stored;
  if (const int error = lookUp(name, stored); error != dos::OK) return error;
  return stored ? dos::OK : dos::FILE_NOT_FOUND;
}

int Disk::remove(std::string_view name) {
  if (!validName(name)) return dos::BAD_FILE_NAME;
  std::optional<std::string> stored;
  if (const int error = lookUp(name, stored); error != dos::OK) return error;
  if (!stored) return dos::FILE_NOT_FOUND;
  if (isOpen(*stored)) return dos::FILE_ALREADY_OPEN;
  if (writeProtected_) return dos::WRITE_PROTECTED;
  // The file is first parked under its hidden temporary name, and only once
  // that move is on the disk does it go: a failure up to then puts it back, so
  // a removal reported as failed leaves the file where it was. What a crash
  // leaves parked goes at the next start. A link is moved and goes itself;
  // what it points to stays.
  const std::filesystem::path path = directory_ / *stored;
  const std::filesystem::path parked =
      directory_ / (std::string(TEMP_PREFIX) + *stored + std::string(TEMP_SUFFIX));
  int error = step(DiskStep::RENAME);
  if (error == dos::OK && ::rename(path.c_str(), parked.c_str()) != 0) error = mapErrno(errno);
  if (error != dos::OK) return error;
  if (error = syncDirectory(); error != dos::OK) {
    ::rename(parked.c_str(), path.c_str());
    return error;
  }
  if (error = removePath(parked); error != dos::OK) {
    ::rename(parked.c_str(), path.c_str());
    return error;
  }
  // The file is gone; a failed sync now cannot bring it back, and a crash
  // before the disk has it leaves it parked, to go at the next start.
  syncDirectory();
  return dos::OK;
}

int Disk::list(std::string_view pattern, std::vector<std::string>& names) const {
  names.clear();
  if (pattern.empty() || pattern.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return dos::BAD_FILE_NAME;
  }
  if (directoryReadFault_) return *directoryReadFault_;
  const int result = eachVisibleFile(directory_, true, [&](const std::string& name) {
    // Only what the program may open: no link that ends outside the directory.
    Target target;
    if (matchPattern(pattern, name) && inspect(name, false, target) == dos::OK) names.push_back(name);
    return true;
  });
  if (result != dos::OK) return result;
  std::sort(names.begin(), names.end(), lessNoCase);
  return names.empty() ? dos::FILE_NOT_FOUND : dos::OK;
}

void Disk::cleanUp() {
  // A write-protected disk keeps what is on it; the next start on a writable one cleans up.
  if (writeProtected_) return;
  std::error_code ec;
  std::vector<std::string> hidden;
  std::filesystem::directory_iterator it(directory_, ec);
  for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > TEMP_PREFIX.size() && name.compare(0, TEMP_PREFIX.size(), TEMP_PREFIX) == 0) {
      hidden.push_back(name);
    }
  }
  const auto endsWith = [](const std::string& name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  for (const std::string& name : hidden) {
    if (endsWith(name, TEMP_SUFFIX)) {
      removePath(directory_ / name);
    } else if (endsWith(name, JOURNAL_SUFFIX)) {
      const std::string stored =
          name.substr(TEMP_PREFIX.size(), name.size() - TEMP_PREFIX.size() - JOURNAL_SUFFIX.size());
      Target target;
      const int fd = validName(stored) && inspect(stored, true, target) == dos::OK && target.exists
                         ? openFd(target.path, O_RDWR)
                         : -1;
      if (fd >= 0 && isRegular(fd)) {
        recoverJournal(fd, directory_ / name);
      } else if (!target.exists) {
        removePath(directory_ / name);  // its file is gone
      }
      if (fd >= 0) ::close(fd);
    }
  }
}

int Disk::testWritable() {
  if (writeProtected_) return dos::WRITE_PROTECTED;
  struct stat there {};
  if (storedName("TEST") || ::lstat((directory_ / "TEST").c_str(), &there) == 0) {
    // The user's own file (names match without case), a link or a directory
    // of that name: never touched. The probe is named after this process, so
    // that nothing planted under a fixed name can stand in its way.
    const std::filesystem::path probe = directory_ / (std::string(TEMP_PREFIX) + "TEST-" +
                                                      std::to_string(::getpid()) + std::string(TEMP_SUFFIX));
    if (struct stat old{}; ::lstat(probe.c_str(), &old) == 0) {
      if (const int error = removePath(probe); error != dos::OK) return error;
    }
    int fd = -1;
    if (const int error = createExclusive(probe, O_WRONLY, fd); error != dos::OK) return error;
    ::close(fd);
    return removePath(probe);
  }
  int fd = -1;
  int error = createExclusive(directory_ / "TEST", O_WRONLY, fd);
  if (error != dos::OK) return error;
  if (::close(fd) != 0) error = mapErrno(errno);
  return error == dos::OK ? syncDirectory() : error;
}

}  // namespace zpa
