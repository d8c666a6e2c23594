#include "platform/RollbackJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/DosError.h"
#include "platform/HiddenName.h"

namespace zpa {

namespace {

constexpr std::string_view JOURNAL_MAGIC = "zPA rollback journal 1\n";

std::uint64_t checksum(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

std::string numberField(unsigned long long value, std::size_t width) {
  std::string digits = std::to_string(value);
  return std::string(width - std::min(digits.size(), width), '0') + digits;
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

// The journal's bytes, as far as they go up to the limit; nothing for anything but a regular file.
std::string readJournal(const std::filesystem::path& path) {
  std::string bytes;
  const PosixFile journal = PosixFile::open(path, O_RDONLY);
  if (!journal.isRegular()) return bytes;
  std::array<char, 8192> chunk{};
  for (;;) {
    const ssize_t n = ::read(journal.fd(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || bytes.size() > MAX_JOURNAL_BYTES) break;
    bytes.append(chunk.data(), static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace

FileIdentity identityOf(const PosixFile& file) {
  FileIdentity id;
  struct statx info {};
  if (::statx(file.fd(), "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &info) == 0) {
    id.device = (static_cast<unsigned long long>(info.stx_dev_major) << 32) | info.stx_dev_minor;
    id.inode = info.stx_ino;
    if ((info.stx_mask & STATX_BTIME) != 0) {
      id.born =
          static_cast<unsigned long long>(info.stx_btime.tv_sec) * 1000000000ULL + info.stx_btime.tv_nsec;
    }
  }
  return id;
}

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

std::filesystem::path journalPath(const std::filesystem::path& directory, std::string_view stored) {
  return directory / hiddenName(stored, JOURNAL_SUFFIX);
}

int writeJournal(FileSystem& fs, const std::filesystem::path& directory, std::string_view stored,
                 std::string_view bytes, PosixFile& journal) {
  const std::filesystem::path path = journalPath(directory, stored);
  // Whatever holds the journal's name goes first; the journal is made new, never through a link.
  if (struct stat old{}; ::lstat(path.c_str(), &old) == 0) {
    if (const int error = fs.remove(path); error != dos::OK) return error;
  }
  if (const int error = fs.create(path, O_RDWR, journal); error != dos::OK) return error;
  int error = fs.write(journal, bytes);
  if (error == dos::OK) error = fs.sync(journal);
  if (error == dos::OK) error = fs.syncDirectory(directory);
  if (error != dos::OK) {
    journal.reset();
    static_cast<void>(::unlink(path.c_str()));  // what a crash would leave is cut short: no harm
  }
  return error;
}

bool rollBack(FileSystem& fs, const PosixFile& file, const Journal& journal) {
  // Tried twice: a passing fault should not leave the file for the next opening to put right.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool done = true;
    for (const JournalEntry& e : journal.entries)
      done = done && fs.writeAt(file, e.bytes, e.offset) == dos::OK;
    done = done && fs.truncate(file, journal.length) == dos::OK;
    done = done && fs.sync(file) == dos::OK;
    if (done) return true;
  }
  return false;
}

int recoverJournal(FileSystem& fs, const PosixFile& file, const std::filesystem::path& directory,
                   std::string_view stored) {
  const std::filesystem::path path = journalPath(directory, stored);
  const FileLock held(file, FileLock::Wait::NOT);
  if (!held.held()) return dos::OK;
  Journal journal;
  if (decodeJournal(readJournal(path), journal) && journal.file == identityOf(file)) {
    for (const JournalEntry& e : journal.entries) {
      if (const int error = fs.writeAt(file, e.bytes, e.offset); error != dos::OK) return error;
    }
    if (const int error = fs.truncate(file, journal.length); error != dos::OK) return error;
    if (const int error = fs.sync(file); error != dos::OK) return error;
  }
  // A journal cut short never reached the file; an empty one belongs to a finished change;
  // one of another file (this one was put in its place since) says nothing about this one.
  if (const int error = fs.remove(path); error != dos::OK) return error;
  return fs.syncDirectory(directory);
}

}  // namespace zpa
