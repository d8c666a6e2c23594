#include "platform/RecordChange.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/DosError.h"
#include "platform/RollbackJournal.h"

namespace zpa {

namespace {

// The records' change itself, with the journal written and the file's lock held.
int applyChange(FileSystem& fs, const RecordFileOnDisk& target, std::span<const RecordWrite> records,
                const Journal& journal, PosixFile& journalFile, const std::string& journalBytes,
                std::size_t growth, int& damaged) {
  const std::filesystem::path journalName = journalPath(target.directory, target.name);
  // From here on a failure puts the old bytes back; should even that fail, the
  // journal stays and the next opening of the file finishes the job.
  const auto undo = [&](int failure) {
    journalFile.reset();
    if (!rollBack(fs, target.file, journal)) {
      damaged = failure;
      return failure;
    }
    // The failure is what counts; a journal left behind is rolled back again, to no harm.
    static_cast<void>(::unlink(journalName.c_str()));
    return failure;
  };
  const auto length = static_cast<std::size_t>(target.recordLength);
  std::string buffer;
  for (const RecordWrite& r : records) {
    // As LSET fills a record buffer: cut to the record length, blanks after the text.
    buffer.assign(r.bytes.substr(0, length));
    buffer.resize(length, ' ');
    const off_t offset = static_cast<off_t>(r.number - 1) * target.recordLength;
    if (const int error = fs.writeAt(target.file, buffer, offset); error != dos::OK) return undo(error);
  }
  if (const int error = fs.sync(target.file); error != dos::OK) return undo(error);
  // Cannot fail: the room for it was made sure of before anything was written.
  static_cast<void>(fs.take(growth));

  // The change counts from the moment the emptied journal is on the disk.
  if (const int error = fs.truncate(journalFile, 0); error != dos::OK) return undo(error);
  if (const int error = fs.sync(journalFile); error != dos::OK) {
    // Whether the journal is empty on the disk is unknown: it is made whole again before the undo.
    const bool whole = fs.writeAt(journalFile, journalBytes, 0) == dos::OK && fs.sync(journalFile) == dos::OK;
    if (!whole) {
      damaged = error;
      return error;
    }
    return undo(error);
  }
  journalFile.reset();
  // An empty journal left behind means nothing; the next change or opening removes it.
  if (fs.remove(journalName) != dos::OK) static_cast<void>(fs.remove(journalName));
  return dos::OK;
}

}  // namespace

int changeRecords(FileSystem& fs, const RecordFileOnDisk& target, std::span<const RecordWrite> records,
                  int& damaged) {
  const auto length = static_cast<std::size_t>(target.recordLength);
  // Held for the whole change, so that no opening of the file takes the journal for a crash's.
  // Advisory only: should it not be had, the change goes ahead as it would without it.
  const FileLock held(target.file, FileLock::Wait::UNTIL_FREE);
  struct stat info {};
  if (::fstat(target.file.fd(), &info) != 0) return dosError(errno);

  // The journal keeps every record the change writes, as it is and as it will
  // be (so that a copy of the file is known by its bytes); what the change
  // adds goes with the old length.
  Journal journal;
  journal.length = info.st_size;
  journal.recordLength = target.recordLength;
  off_t end = info.st_size;
  std::size_t journalSize = 0;
  for (const RecordWrite& r : records) {
    const off_t offset = static_cast<off_t>(r.number - 1) * target.recordLength;
    end = std::max(end, offset + static_cast<off_t>(length));
    JournalEntry entry;
    entry.offset = offset;
    entry.after.assign(r.bytes.substr(0, length));
    entry.after.resize(length, ' ');
    if (offset < info.st_size) {
      entry.before.resize(std::min<std::size_t>(length, static_cast<std::size_t>(info.st_size - offset)));
      std::size_t done = 0;
      if (const int error = target.file.readAllAt(entry.before.data(), entry.before.size(), offset, done);
          error != 0) {
        return dosError(error);
      }
      if (done != entry.before.size()) return dos::DEVICE_IO_ERROR;  // the file shrank under us
    }
    journalSize += entry.before.size() + entry.after.size();
    // A journal the next opening could not read whole would make the change no change of one piece.
    if (journalSize > MAX_JOURNAL_BYTES) return dos::DISK_FULL;
    journal.entries.push_back(std::move(entry));
  }
  const std::string journalBytes = encodeJournal(journal);
  if (journalBytes.size() > MAX_JOURNAL_BYTES) return dos::DISK_FULL;
  const auto growth = static_cast<std::size_t>(end - info.st_size);
  // All of it is written or nothing, so a full disk never leaves half a change.
  // The journal's room is needed only while it lasts: what stays taken is the growth.
  if (fs.room(journalBytes.size() + growth) < journalBytes.size() + growth) {
    return fs.take(journalBytes.size() + growth);
  }
  PosixFile journalFile;
  if (const int error = writeJournal(fs, target.directory, target.name, journalBytes, journalFile);
      error != dos::OK) {
    return error;
  }
  return applyChange(fs, target, records, journal, journalFile, journalBytes, growth, damaged);
}

}  // namespace zpa
