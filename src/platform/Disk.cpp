#include "platform/Disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/DosError.h"
#include "platform/DosName.h"
#include "platform/DosText.h"
#include "platform/FileReplacement.h"
#include "platform/HiddenName.h"
#include "platform/PosixFile.h"
#include "platform/RecordChange.h"
#include "platform/RollbackJournal.h"

namespace zpa {

namespace {

constexpr auto END_BYTE = static_cast<std::uint8_t>(DOS_END_BYTE);
// BASIC's default record length (its highest record number stands with the journal).
constexpr int DEFAULT_RECORD_LENGTH = 128;
// A line longer than BASIC's longest string is cut; one that runs on past
// MAX_LINE_SKIP more bytes ends the file there, so that no reader follows it for ever.
constexpr std::size_t MAX_LINE = 32767;
constexpr std::size_t MAX_LINE_SKIP = 1 << 20;
constexpr std::size_t READ_CHUNK = 16384;

// Entries of the directory that the program may see: no Unix hidden files (so
// neither our temporaries) and no directories; with filesOnly, only regular files.
template <typename Visit>
int eachVisibleFile(FileSystem& fs, const std::filesystem::path& directory, bool filesOnly, Visit visit) {
  return fs.readDirectory(directory, [&](const std::filesystem::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name[0] == '.') return true;
    std::error_code typeError;
    if (entry.is_directory(typeError)) return true;
    if (filesOnly && !entry.is_regular_file(typeError)) return true;
    return visit(name);
  });
}

}  // namespace

struct Disk::OpenFile {
  std::string name;  // as stored (for REPLACE: the name it will be stored under)
  OpenMode mode = OpenMode::INPUT;
  PosixFile file;  // for REPLACE: the replacement's temporary
  int recordLength = 0;
  bool readOnly = false;     // RANDOM that may only be read
  int readOnlyCode = 0;      // what a write to it reports
  bool created = false;      // made by this open: the directory is synced on close
  int damaged = 0;           // RANDOM: a change could not be rolled back; the journal on the disk will
  std::string buffer;        // INPUT: the bytes read ahead
  std::size_t position = 0;  // in buffer
  bool atEnd = false;        // INPUT: nothing more to read
  int readError = 0;
  std::optional<FileReplacement> replacement;  // REPLACE
  int failure = 0;  // REPLACE: the first failed write; close() then commits nothing

  const PosixFile& output() const { return replacement ? replacement->file() : file; }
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

bool Disk::validName(std::string_view name) {
  return dosname::valid(name);
}

std::optional<std::string> Disk::storedName(std::string_view name) const {
  std::optional<std::string> stored;
  if (lookUp(name, stored) != dos::OK) return std::nullopt;
  return stored;
}

void Disk::holdListing() {
  listingHeld_ = true;
}

void Disk::releaseListing() {
  listingHeld_ = false;
  listing_.reset();
}

void Disk::keepEntry(const std::filesystem::directory_entry& entry, std::vector<ListedFile>& files) {
  std::string name = entry.path().filename().string();
  if (isHiddenName(name)) {
    files.push_back({std::move(name), false, true});  // for cleanUp()
    return;
  }
  // What eachVisibleFile passes on, with the type its filesOnly asks for.
  if (name.empty() || name[0] == '.') return;
  std::error_code typeError;
  if (entry.is_directory(typeError)) return;
  const bool regular = entry.is_regular_file(typeError);
  files.push_back({std::move(name), regular});
}

int Disk::heldListing(const std::vector<ListedFile>*& files) const {
  if (!listing_) {
    std::vector<ListedFile> read;
    const int error = fs_->readDirectory(directory_, [&](const std::filesystem::directory_entry& entry) {
      keepEntry(entry, read);
      return true;
    });
    // A failed reading is not kept: the next look asks the directory again.
    if (error != dos::OK) return error;
    listing_ = std::move(read);
  }
  files = &*listing_;
  return dos::OK;
}

int Disk::lookUp(std::string_view name, std::optional<std::string>& stored) const {
  stored.reset();
  if (!validName(name)) return dos::OK;
  std::optional<std::string> best;
  if (listingHeld_) {
    const std::vector<ListedFile>* files = nullptr;
    if (const int error = heldListing(files); error != dos::OK) return error;
    for (const ListedFile& found : *files) {
      if (found.hidden) continue;
      if (found.name == name) {
        stored = found.name;
        return dos::OK;
      }
      if (dosname::equalNoCase(found.name, name) && (!best || found.name < *best)) best = found.name;
    }
    stored = best;
    return dos::OK;
  }
  const int error = eachVisibleFile(*fs_, directory_, false, [&](const std::string& found) {
    if (found == name) {
      best = found;
      return false;
    }
    // Two stored names may differ only in case; take the same one every time.
    if (dosname::equalNoCase(found, name) && (!best || found < *best)) best = found;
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
                     [name](const auto& entry) { return dosname::equalNoCase(entry.second->name, name); });
}

int Disk::inspect(const std::string& stored, bool forWriting, Target& target) const {
  target = Target{};
  target.path = directory_ / stored;
  struct stat info {};
  if (::lstat(target.path.c_str(), &info) != 0) {
    if (errno == ENOENT) return dos::OK;
    return dosError(errno);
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
    if (::stat(end.c_str(), &info) != 0) return dosError(errno);
    target.path = end;
  }
  return S_ISREG(info.st_mode) ? dos::OK : dos::NOT_A_FILE;
}

int Disk::open(std::string_view name, OpenMode mode, int& handle, int recordLength) {
  handle = 0;
  if (!validName(name)) return dos::BAD_FILE_NAME;
  // A directory that cannot be read hides whether the file is there under
  // another case: nothing is opened then, least of all a replacement.
  std::optional<std::string> stored;
  if (const int error = lookUp(name, stored); error != dos::OK) return error;
  const std::string actual = stored ? *stored : std::string(name);
  // Anything but reading may make a name (the file, a journal set aside).
  if (mode != OpenMode::INPUT) listing_.reset();

  auto file = std::make_unique<OpenFile>();
  file->name = actual;
  file->mode = mode;
  Target target;
  const bool forWriting = mode != OpenMode::INPUT && mode != OpenMode::RANDOM;
  if (forWriting) {
    if (fs_->writeProtected()) return dos::WRITE_PROTECTED;
    // Each of them may cut the file or put another in its place, which an open file must not suffer.
    if (isOpen(actual)) return dos::FILE_ALREADY_OPEN;
  }
  if (const int error = inspect(actual, forWriting, target); error != dos::OK) {
    // A name taken by something that is no file is taken all the same.
    if (mode == OpenMode::NEW && target.exists) return dos::FILE_EXISTS;
    return error;
  }

  int error = dos::OK;
  switch (mode) {
    case OpenMode::INPUT:
      error = openInput(*file, target);
      break;
    case OpenMode::NEW:
    case OpenMode::OUTPUT:
    case OpenMode::APPEND:
      error = openOutput(*file, target);
      break;
    case OpenMode::REPLACE:
      error = openReplace(*file, target);
      break;
    case OpenMode::RANDOM:
      file->recordLength = recordLength > 0 ? recordLength : DEFAULT_RECORD_LENGTH;
      error = openRandom(*file, target);
      break;
  }
  if (error != dos::OK && error != dos::JOURNAL_SET_ASIDE) return error;

  // Handles are the lowest free numbers, as DOS hands them out.
  int number = 1;
  while (files_.count(number) != 0) ++number;
  files_.emplace(number, std::move(file));
  handle = number;
  return error;
}

int Disk::openInput(OpenFile& file, const Target& target) {
  if (!target.exists) return dos::FILE_NOT_FOUND;
  file.file = PosixFile::open(target.path, O_RDONLY);
  if (!file.file.isOpen()) {
    if (errno == EACCES) return dos::PATH_ACCESS_ERROR;
    return errno == ELOOP ? dos::NOT_A_FILE : dosError(errno);
  }
  // Something may have taken the file's place since it was looked at.
  if (!file.file.isRegular()) return dos::NOT_A_FILE;
  return dos::OK;
}

int Disk::openOutput(OpenFile& file, const Target& target) {
  if (file.mode == OpenMode::NEW && target.exists) return dos::FILE_EXISTS;
  const int access = file.mode == OpenMode::APPEND ? O_RDWR : O_WRONLY;
  if (!target.exists) {
    if (const int error = fs_->create(target.path, access, file.file); error != dos::OK) return error;
    file.created = true;
    return dos::OK;
  }
  const int flags = access | (file.mode == OpenMode::OUTPUT ? O_TRUNC : 0);
  if (const int error = fs_->openForWriting(target.path, flags, file.file); error != dos::OK) return error;
  if (!file.file.isRegular()) return dos::NOT_A_FILE;
  if (file.mode == OpenMode::APPEND) {
    // Appending to a text file goes over its end byte, as BASIC did.
    const off_t size = ::lseek(file.file.fd(), 0, SEEK_END);
    std::uint8_t last = 0;
    if (size > 0 && ::pread(file.file.fd(), &last, 1, size - 1) == 1 && last == END_BYTE) {
      if (const int error = fs_->truncate(file.file, size - 1); error != dos::OK) return error;
      if (::lseek(file.file.fd(), 0, SEEK_END) < 0) return dosError(errno);
    }
  }
  return dos::OK;
}

int Disk::openReplace(OpenFile& file, const Target& target) {
  // The new file only takes the old one's place on close, so whether that
  // place can be written is decided here, before anything is written:
  // a read-only file stays as it is.
  if (target.exists && ::access(target.path.c_str(), W_OK) != 0 && errno == EACCES) {
    return dos::PATH_ACCESS_ERROR;
  }
  file.replacement.emplace(*fs_, directory_, file.name);
  return file.replacement->begin(true);
}

int Disk::openRandom(OpenFile& file, const Target& target) {
  if (!target.exists) {
    if (fs_->writeProtected()) return dos::WRITE_PROTECTED;
    if (const int error = fs_->create(target.path, O_RDWR, file.file); error != dos::OK) return error;
    file.created = true;
    return fs_->syncDirectory(directory_);
  }
  if (target.link) {
    // A link inside the directory serves for reading its records, never for writing them.
    file.file = PosixFile::open(target.path, O_RDONLY);
    file.readOnly = true;
    file.readOnlyCode = dos::NOT_A_FILE;
  } else {
    file.file = PosixFile::open(target.path, O_RDWR);
    if (!file.file.isOpen() && (errno == EACCES || errno == EROFS || errno == EPERM)) {
      // A file we may only read still serves for reading its records.
      file.file = PosixFile::open(target.path, O_RDONLY);
      file.readOnly = true;
      file.readOnlyCode = dos::WRITE_PROTECTED;
      // Not even readable: that is no write protection.
      if (!file.file.isOpen() && errno == EACCES) return dos::PATH_ACCESS_ERROR;
    }
  }
  if (!file.file.isOpen()) return dosError(errno);
  if (!file.file.isRegular()) return dos::NOT_A_FILE;
  // A change that a crash interrupted is undone before anything is read.
  struct stat info {};
  if (::lstat(journalPath(directory_, file.name).c_str(), &info) == 0) {
    if (file.readOnly || fs_->writeProtected()) {
      // Nothing can be put right here. A change cut short (or running) keeps
      // the file from being read torn; a journal that says nothing of the file
      // (finished, or unusable: anyone's file in a shared directory) does not.
      const FileLock held(file.file, FileLock::Wait::NOT);
      const JournalFinding found =
          held.held() ? judgeJournal(file.file, journalPath(directory_, file.name), file.recordLength)
                      : JournalFinding{JournalState::IN_PROGRESS, {}, {}};
      if (found.state == JournalState::UNUSABLE) {
        setAside_ = {file.name, {}};
        return dos::JOURNAL_SET_ASIDE;
      }
      if (found.state == JournalState::TORN || found.state == JournalState::IN_PROGRESS)
        return file.readOnly ? file.readOnlyCode : dos::WRITE_PROTECTED;
      return dos::OK;
    }
    Recovery done;
    if (const int error = recoverJournal(*fs_, file.file, directory_, file.name, file.recordLength,
                                         Unusable::SET_ASIDE, done);
        error != dos::OK) {
      return error;
    }
    // A journal that cannot be used must not keep the file from being opened; the user is told.
    if (done.state == JournalState::UNUSABLE) {
      setAside_ = {file.name, done.setAsideAs};
      return dos::JOURNAL_SET_ASIDE;
    }
  }
  return dos::OK;
}

int Disk::close(int handle) {
  const auto it = files_.find(handle);
  if (it == files_.end()) return dos::OK;
  const std::unique_ptr<OpenFile> file = std::move(it->second);
  files_.erase(it);
  // Records are synced as they are written; what was only read has nothing to put on the disk.
  if (file->mode == OpenMode::INPUT || file->mode == OpenMode::RANDOM) return dos::OK;
  listing_.reset();  // a replacement takes its name now
  if (file->mode == OpenMode::REPLACE) {
    int failure = file->failure;
    if (failure == dos::OK && fs_->writeProtected()) failure = dos::WRITE_PROTECTED;
    return file->replacement->commit(Overwrite::ALLOWED, failure);
  }
  // Sequential output is on the disk before it counts as written.
  int result = fs_->sync(file->file);
  const int closed = fs_->close(file->file);
  if (result == dos::OK) result = closed;
  if (result == dos::OK && file->created) result = fs_->syncDirectory(directory_);
  return result;
}

void Disk::abandon(int handle) {
  const auto it = files_.find(handle);
  if (it == files_.end()) return;
  const std::unique_ptr<OpenFile> file = std::move(it->second);
  files_.erase(it);
  if (file->replacement) file->replacement->abandon();
}

void Disk::closeAll() {
  std::vector<int> handles;
  for (const auto& [number, file] : files_) handles.push_back(number);
  for (int number : handles) {
    // An unfinished replacement is dropped: the old file is worth more than half a new one.
    if (find(number)->mode == OpenMode::REPLACE) {
      abandon(number);
    } else {
      // Closing everything is the end of a run, with no one left to tell of a failure.
      static_cast<void>(close(number));
    }
  }
}

int Disk::write(int handle, std::string_view bytes) {
  OpenFile* file = find(handle);
  if (file == nullptr) return dos::BAD_FILE_NUMBER;
  if (file->mode == OpenMode::INPUT || file->mode == OpenMode::RANDOM) return dos::BAD_FILE_MODE;
  int result = dos::WRITE_PROTECTED;
  if (!fs_->writeProtected()) {
    // A write that overfills the disk keeps the bytes that fit, as DOS does.
    const std::size_t fits = fs_->room(bytes.size());
    result = fs_->write(file->output(), bytes.substr(0, fits));
    if (result == dos::OK) result = fs_->take(fits);
    if (result == dos::OK && fits < bytes.size()) result = fs_->take(bytes.size() - fits);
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
    const ssize_t n = ::read(file.file.fd(), file.buffer.data(), file.buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) file.readError = dosError(errno);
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
  if (const int error = file->file.readAllAt(record.data(), length, offset, done); error != 0) {
    return dosError(error);
  }
  return dos::OK;
}

int Disk::putRecord(int handle, long number, std::string_view record) {
  const RecordWrite one{number, record};
  return putRecords(handle, std::span<const RecordWrite>(&one, 1));
}

void Disk::reopenWritable(OpenFile& file) {
  // The protection may have gone since the file was opened (the user made it
  // writable again): the same file opened anew serves from now on.
  PosixFile again = PosixFile::open(directory_ / file.name, O_RDWR);
  struct stat was {};
  struct stat now {};
  if (again.isOpen() && ::fstat(file.file.fd(), &was) == 0 && ::fstat(again.fd(), &now) == 0 &&
      was.st_ino == now.st_ino && was.st_dev == now.st_dev) {
    file.file = std::move(again);
    file.readOnly = false;
  }
}

int Disk::putRecords(int handle, std::span<const RecordWrite> records) {
  OpenFile* file = find(handle);
  if (file == nullptr) return dos::BAD_FILE_NUMBER;
  if (file->mode != OpenMode::RANDOM) return dos::BAD_FILE_MODE;
  for (const RecordWrite& r : records) {
    if (r.number < 1 || r.number > MAX_RECORD_NUMBER) return dos::BAD_RECORD_NUMBER;
  }
  if (fs_->writeProtected()) return dos::WRITE_PROTECTED;
  if (file->readOnly && file->readOnlyCode == dos::WRITE_PROTECTED) reopenWritable(*file);
  if (file->readOnly) return file->readOnlyCode;
  if (file->damaged != dos::OK) return file->damaged;
  return changeRecords(*fs_, RecordFileOnDisk{directory_, file->name, file->file, file->recordLength},
                       records, file->damaged);
}

long Disk::length(int handle) const {
  const OpenFile* file = find(handle);
  if (file == nullptr) return 0;
  struct stat info {};
  if (::fstat(file->file.fd(), &info) != 0) return 0;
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
  if (fs_->writeProtected()) return dos::WRITE_PROTECTED;
  listing_.reset();
  // The file is first parked under its hidden temporary name, and only once
  // that move is on the disk does it go: a failure up to then puts it back, so
  // a removal reported as failed leaves the file where it was. What a crash
  // leaves parked goes at the next start. A link is moved and goes itself;
  // what it points to stays.
  const std::filesystem::path path = directory_ / *stored;
  const std::filesystem::path parked = directory_ / hiddenName(*stored, TEMPORARY_SUFFIX);
  if (const int error = fs_->rename(path, parked); error != dos::OK) return error;
  const auto putBack = [&](int error) {
    // The failure is what is reported; should even this fail, the next start removes what is parked.
    static_cast<void>(::rename(parked.c_str(), path.c_str()));
    return error;
  };
  if (const int error = fs_->syncDirectory(directory_); error != dos::OK) return putBack(error);
  if (const int error = fs_->remove(parked); error != dos::OK) return putBack(error);
  // The file is gone; a failed sync now cannot bring it back, and a crash
  // before the disk has it leaves it parked, to go at the next start.
  static_cast<void>(fs_->syncDirectory(directory_));
  return dos::OK;
}

int Disk::list(std::string_view pattern, std::vector<std::string>& names) const {
  names.clear();
  if (pattern.empty() || pattern.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return dos::BAD_FILE_NAME;
  }
  const auto take = [&](const std::string& name) {
    // Only what the program may open: no link that ends outside the directory.
    Target target;
    if (dosname::matches(pattern, name) && inspect(name, false, target) == dos::OK) names.push_back(name);
    return true;
  };
  if (listingHeld_) {
    const std::vector<ListedFile>* files = nullptr;
    if (const int error = heldListing(files); error != dos::OK) return error;
    for (const ListedFile& file : *files) {
      if (file.regular && !file.hidden) take(file.name);
    }
  } else if (const int result = eachVisibleFile(*fs_, directory_, true, take); result != dos::OK) {
    return result;
  }
  std::sort(names.begin(), names.end(), dosname::lessNoCase);
  return names.empty() ? dos::FILE_NOT_FOUND : dos::OK;
}

void Disk::cleanUp() {
  // A write-protected disk keeps what is on it; the next start on a writable one cleans up.
  // So does one whose directory cannot be read, and whatever cannot be cleaned now.
  if (fs_->writeProtected()) return;
  std::vector<std::string> hidden;
  const std::vector<ListedFile>* files = nullptr;
  if (listingHeld_) {
    if (heldListing(files) != dos::OK) return;
    for (const ListedFile& file : *files) {
      if (file.hidden) hidden.push_back(file.name);
    }
    // Put right below; no one looks them up.
    std::erase_if(*listing_, [](const ListedFile& file) { return file.hidden; });
  } else {
    static_cast<void>(fs_->readDirectory(directory_, [&](const std::filesystem::directory_entry& entry) {
      std::string name = entry.path().filename().string();
      if (isHiddenName(name)) hidden.push_back(std::move(name));
      return true;
    }));
  }
  for (const std::string& name : hidden) {
    if (hiddenMiddle(name, TEMPORARY_SUFFIX)) {
      static_cast<void>(fs_->remove(directory_ / name));
    } else if (const auto stored = hiddenMiddle(name, JOURNAL_SUFFIX)) {
      Target target;
      PosixFile file;
      if (validName(*stored) && inspect(*stored, true, target) == dos::OK && target.exists) {
        file = PosixFile::open(target.path, O_RDWR);
      }
      if (file.isRegular()) {
        // What fails here is tried again when the file is opened, and so is
        // what cannot be used: that opening sets it aside and says so.
        Recovery done;
        listing_.reset();
        static_cast<void>(recoverJournal(*fs_, file, directory_, *stored, 0, Unusable::LEAVE, done));
      } else if (!target.exists) {
        static_cast<void>(fs_->remove(directory_ / name));  // its file is gone
      }
    }
  }
}

int Disk::testWritable() {
  if (fs_->writeProtected()) return dos::WRITE_PROTECTED;
  struct stat there {};
  if (storedName("TEST") || ::lstat((directory_ / "TEST").c_str(), &there) == 0) {
    // The user's own file (names match without case), a link or a directory
    // of that name: never touched. The probe is named after this process, so
    // that nothing planted under a fixed name can stand in its way.
    const std::filesystem::path probe =
        directory_ / hiddenName("TEST-" + std::to_string(::getpid()), TEMPORARY_SUFFIX);
    if (struct stat old{}; ::lstat(probe.c_str(), &old) == 0) {
      if (const int error = fs_->remove(probe); error != dos::OK) return error;
    }
    PosixFile file;
    if (const int error = fs_->create(probe, O_WRONLY, file); error != dos::OK) return error;
    file.reset();  // empty, and going at once: nothing to keep
    return fs_->remove(probe);
  }
  PosixFile file;
  const int created = fs_->create(directory_ / "TEST", O_WRONLY, file);
  // The name this made is the one change to a listing that is held.
  if (listing_ && created == dos::OK) {
    listing_->push_back({"TEST", true});
  } else {
    listing_.reset();
  }
  if (created != dos::OK) return created;
  if (const int error = file.close(); error != 0) return dosError(error);
  // No directory sync: an empty file holds nothing to lose, and a crash that
  // takes its name away leaves the next start to make it again.
  return dos::OK;
}

}  // namespace zpa
