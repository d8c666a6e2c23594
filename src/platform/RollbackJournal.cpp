#include "platform/RollbackJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>

#include "platform/DosError.h"
#include "platform/HiddenName.h"

namespace zpa {

namespace {

constexpr std::string_view MAGIC_1 = "zPA rollback journal 1\n";
constexpr std::string_view MAGIC_2 = "zPA rollback journal 2\n";
constexpr std::size_t CHECKSUM_LINE = 21;
// A journal's own file: its owner may read and write it, nobody else either.
constexpr mode_t JOURNAL_MODE = 0600;
// How many set-aside journals of one file are looked past for a free name.
constexpr int MOST_SET_ASIDE = 999;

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

bool takeBytes(std::string_view& in, unsigned long long size, std::string& into) {
  if (in.size() < size) return false;
  into.assign(in.substr(0, size));
  in.remove_prefix(size);
  return true;
}

// Offsets past this lie beyond every record file (and their sums beyond no off_t).
constexpr unsigned long long MOST_OFFSET =
    static_cast<unsigned long long>(MAX_RECORD_NUMBER) * static_cast<unsigned long long>(MAX_RECORD_LENGTH);

// A whole journal with a number past every record file is no cut one: it
// decodes, and the judging finds it implausible.
off_t bounded(unsigned long long value) {
  return static_cast<off_t>(std::min(value, MOST_OFFSET + 1));
}

bool decodeBody(std::string_view in, int format, Journal& journal) {
  unsigned long long length = 0;
  unsigned long long recordLength = 0;
  unsigned long long count = 0;
  if (format == 1) {
    if (!readField(in, 20, ' ', journal.file.device) || !readField(in, 20, ' ', journal.file.inode) ||
        !readField(in, 20, ' ', journal.file.born) || !readField(in, 20, ' ', length) ||
        !readField(in, 10, '\n', count)) {
      return false;
    }
  } else if (!readField(in, 20, ' ', length) || !readField(in, 10, ' ', recordLength) ||
             !readField(in, 10, '\n', count)) {
    return false;
  }
  journal.format = format;
  journal.length = bounded(length);
  journal.recordLength = static_cast<int>(std::min<unsigned long long>(recordLength, MAX_RECORD_LENGTH + 1));
  journal.entries.clear();
  for (unsigned long long i = 0; i < count; ++i) {
    unsigned long long offset = 0;
    unsigned long long before = 0;
    unsigned long long after = 0;
    if (!readField(in, 20, ' ', offset)) return false;
    if (format == 1 ? !readField(in, 10, '\n', before)
                    : !readField(in, 10, ' ', before) || !readField(in, 10, '\n', after)) {
      return false;
    }
    JournalEntry e;
    e.offset = bounded(offset);
    if (!takeBytes(in, before, e.before) || !takeBytes(in, after, e.after)) return false;
    journal.entries.push_back(std::move(e));
  }
  return in.empty();
}

// The journal's bytes, or false when they cannot be read.
bool readJournal(const PosixFile& journal, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  std::size_t done = 0;
  if (journal.readAllAt(bytes.data(), size, 0, done) != 0) return false;
  bytes.resize(done);
  return true;
}

JournalFinding unusable(std::string reason) {
  JournalFinding f;
  f.state = JournalState::UNUSABLE;
  f.reason = std::move(reason);
  return f;
}

// Empty when the journal is trusted: its own regular file of one name, that
// only its owner may write, and that owner the user or the record file's.
std::string distrust(const struct stat& journal, const struct stat& file) {
  if (!S_ISREG(journal.st_mode)) return "keine gewöhnliche Datei";
  if (journal.st_nlink != 1) return "eine Datei mit mehreren Namen";
  if ((journal.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "auch von anderen beschreibbar";
  if (journal.st_uid != ::geteuid() && journal.st_uid != file.st_uid) return "von einem anderen Benutzer";
  if (static_cast<unsigned long long>(journal.st_size) > MAX_JOURNAL_BYTES) return "zu groß";
  return {};
}

// Empty when every record of the journal is a whole one inside the file's
// length as it can have been: the old length at least, the change's end at most.
std::string implausible(const Journal& journal, int recordLength, off_t size) {
  const int length = recordLength > 0 ? recordLength : journal.recordLength;
  if (length <= 0) return "ohne Satzlänge";
  if (journal.format == 2 && journal.recordLength != length) return "für eine andere Satzlänge";
  if (journal.length > size) return "für eine längere Datei";
  off_t end = journal.length;
  for (const JournalEntry& e : journal.entries) {
    const off_t held = std::clamp<off_t>(journal.length - e.offset, 0, length);
    if (e.offset % length != 0 || e.offset / length >= MAX_RECORD_NUMBER ||
        e.before.size() != static_cast<std::size_t>(held) ||
        (journal.format == 2 && e.after.size() != static_cast<std::size_t>(length))) {
      return "mit Sätzen, die keine sind";
    }
    end = std::max(end, e.offset + length);
  }
  if (journal.format == 2 && size > end) return "für eine kürzere Datei";
  return {};
}

// Whether each record the journal names holds in the file, byte for byte, its
// old bytes or its new ones (a write cut short leaves a mix of both). Every
// record written twice in one change may hold either write's bytes.
bool holdsTheChange(const PosixFile& file, const Journal& journal, off_t size) {
  std::map<off_t, std::vector<const JournalEntry*>> records;
  for (const JournalEntry& e : journal.entries) records[e.offset].push_back(&e);
  std::string now;
  for (const auto& [offset, writes] : records) {
    const std::size_t length = writes.front()->after.size();
    now.assign(static_cast<std::size_t>(std::clamp<off_t>(size - offset, 0, static_cast<off_t>(length))),
               '\0');
    std::size_t done = 0;
    if (file.readAllAt(now.data(), now.size(), offset, done) != 0 || done != now.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
      const bool known = std::any_of(writes.begin(), writes.end(), [&](const JournalEntry* w) {
        return (i < w->before.size() && w->before[i] == now[i]) || w->after[i] == now[i];
      });
      if (!known) return false;
    }
  }
  return true;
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
  std::string out;
  if (journal.format == 1) {
    out = MAGIC_1;
    out += numberField(journal.file.device, 20) + " " + numberField(journal.file.inode, 20) + " " +
           numberField(journal.file.born, 20) + " " +
           numberField(static_cast<unsigned long long>(journal.length), 20) + " " +
           numberField(journal.entries.size(), 10) + "\n";
    for (const JournalEntry& e : journal.entries) {
      out += numberField(static_cast<unsigned long long>(e.offset), 20) + " " +
             numberField(e.before.size(), 10) + "\n" + e.before;
    }
  } else {
    out = MAGIC_2;
    out += numberField(static_cast<unsigned long long>(journal.length), 20) + " " +
           numberField(static_cast<unsigned long long>(journal.recordLength), 10) + " " +
           numberField(journal.entries.size(), 10) + "\n";
    for (const JournalEntry& e : journal.entries) {
      out += numberField(static_cast<unsigned long long>(e.offset), 20) + " " +
             numberField(e.before.size(), 10) + " " + numberField(e.after.size(), 10) + "\n" + e.before +
             e.after;
    }
  }
  out += numberField(checksum(out), 20) + "\n";
  return out;
}

bool decodeJournal(std::string_view bytes, Journal& journal) {
  const int format = bytes.starts_with(MAGIC_1) ? 1 : bytes.starts_with(MAGIC_2) ? 2 : 0;
  if (format == 0 || bytes.size() < MAGIC_2.size() + CHECKSUM_LINE) return false;
  const std::string_view body = bytes.substr(0, bytes.size() - CHECKSUM_LINE);
  std::string_view tail = bytes.substr(bytes.size() - CHECKSUM_LINE);
  unsigned long long sum = 0;
  if (!readField(tail, 20, '\n', sum) || sum != checksum(body)) return false;
  return decodeBody(body.substr(MAGIC_2.size()), format, journal);
}

std::filesystem::path journalPath(const std::filesystem::path& directory, std::string_view stored) {
  return directory / hiddenName(stored, JOURNAL_SUFFIX);
}

std::string setAsideName(std::string_view stored, int number) {
  return std::string(stored) + ".journal-" + std::to_string(number);
}

int writeJournal(FileSystem& fs, const std::filesystem::path& directory, std::string_view stored,
                 std::string_view bytes, PosixFile& journal) {
  const std::filesystem::path path = journalPath(directory, stored);
  // Whatever holds the journal's name goes first; the journal is made new, never through a link.
  if (struct stat old{}; ::lstat(path.c_str(), &old) == 0) {
    if (const int error = fs.remove(path); error != dos::OK) return error;
  }
  if (const int error = fs.create(path, O_RDWR, journal, JOURNAL_MODE); error != dos::OK) return error;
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
    for (const JournalEntry& e : journal.entries) {
      if (!e.before.empty()) done = done && fs.writeAt(file, e.before, e.offset) == dos::OK;
    }
    done = done && fs.truncate(file, journal.length) == dos::OK;
    done = done && fs.sync(file) == dos::OK;
    if (done) return true;
  }
  return false;
}

JournalFinding judgeJournal(const PosixFile& file, const std::filesystem::path& path, int recordLength) {
  const PosixFile journal = PosixFile::open(path, O_RDONLY);
  if (!journal.isOpen()) {
    if (errno == ENOENT) return {};
    return unusable(errno == ELOOP ? "ein symbolischer Verweis" : "nicht zu lesen");
  }
  struct stat own {};
  struct stat target {};
  if (::fstat(journal.fd(), &own) != 0 || ::fstat(file.fd(), &target) != 0) return unusable("nicht zu lesen");
  if (std::string why = distrust(own, target); !why.empty()) return unusable(std::move(why));
  JournalFinding f;
  f.state = JournalState::FINISHED;
  std::string bytes;
  if (!readJournal(journal, static_cast<std::size_t>(own.st_size), bytes)) return unusable("nicht zu lesen");
  // Cut short, it never reached the file; emptied, its change is complete.
  if (!decodeJournal(bytes, f.journal)) return f;
  if (std::string why = implausible(f.journal, recordLength, target.st_size); !why.empty()) {
    return unusable(std::move(why));
  }
  const bool ours = f.journal.format == 1 ? f.journal.file == identityOf(file)
                                          : holdsTheChange(file, f.journal, target.st_size);
  if (!ours) return unusable("für eine andere Datei");
  f.state = JournalState::TORN;
  return f;
}

void rollBackInMemory(std::string& bytes, const Journal& journal) {
  for (const JournalEntry& e : journal.entries) {
    const auto offset = static_cast<std::size_t>(e.offset);
    if (e.before.empty() || offset > bytes.size()) continue;
    bytes.replace(offset, std::min(e.before.size(), bytes.size() - offset), e.before);
  }
  bytes.resize(static_cast<std::size_t>(journal.length), '\0');
}

int recoverJournal(FileSystem& fs, const PosixFile& file, const std::filesystem::path& directory,
                   std::string_view stored, int recordLength, Unusable unusable, Recovery& done) {
  done = Recovery{};
  const std::filesystem::path path = journalPath(directory, stored);
  const FileLock held(file, FileLock::Wait::NOT);
  if (!held.held()) {
    done.state = JournalState::IN_PROGRESS;
    return dos::OK;
  }
  const JournalFinding found = judgeJournal(file, path, recordLength);
  done.state = found.state;
  switch (found.state) {
    case JournalState::NONE:
    case JournalState::IN_PROGRESS:
      return dos::OK;
    case JournalState::UNUSABLE: {
      if (unusable == Unusable::LEAVE) return dos::OK;
      // Under a name the user sees, beside its file, and never over anything there.
      for (int n = 1; n <= MOST_SET_ASIDE; ++n) {
        const std::string aside = setAsideName(stored, n);
        const int error = fs.renameNoReplace(path, directory / aside);
        if (error == dos::FILE_EXISTS) continue;
        if (error != dos::OK) return dos::OK;  // left where it is, unapplied: the opening says so
        done.setAsideAs = aside;
        // Moved or not on the disk yet, it is never applied: the next opening sets it aside again.
        static_cast<void>(fs.syncDirectory(directory));
        return dos::OK;
      }
      return dos::OK;
    }
    case JournalState::TORN:
      for (const JournalEntry& e : found.journal.entries) {
        if (e.before.empty()) continue;
        if (const int error = fs.writeAt(file, e.before, e.offset); error != dos::OK) return error;
      }
      if (const int error = fs.truncate(file, found.journal.length); error != dos::OK) return error;
      if (const int error = fs.sync(file); error != dos::OK) return error;
      break;
    case JournalState::FINISHED:
      break;
  }
  if (const int error = fs.remove(path); error != dos::OK) return error;
  return fs.syncDirectory(directory);
}

}  // namespace zpa
