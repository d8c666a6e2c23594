#pragma once
// The rollback journal of a record file: before a change touches the file,
// the file's length and every record the change writes, with the bytes it held
// before and those it will hold, go to a hidden file beside it (HiddenName.h),
// synced, readable and writable by its owner alone; the change counts once the
// file is synced and the journal emptied. A journal found whole at the next
// opening (a crash cut the change short) is rolled back into the file.
//
// A journal is only ever applied when it is to be trusted and fits its file:
// a regular file of one name, written by the user the program runs as or by
// the file's owner, that no one else may write; every record of it a whole
// record inside the file's length as it can have been; and each record in the
// file holding the old bytes, the new ones or a mix of both (a copy of the
// file is the same file; a file put in its place is another). Anything else
// is set aside under a name the user sees, never applied.
//
// Written as text fields closed by a checksum over all of it, so that it reads
// the same on any machine and a journal cut short is never taken for a whole one.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/PosixFile.h"

namespace zpa {

// Which file an open descriptor is: device, inode and the moment it was made
// (0 where the file system keeps no such moment). Only the first journal
// format names its file so; it cannot tell a copy from another file.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  unsigned long long born = 0;  // nanoseconds
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const PosixFile& file);

// One record the change writes: what it held before (shorter or empty where
// the file ended) and what it will hold (a whole record; the first format
// kept none).
struct JournalEntry {
  off_t offset = 0;
  std::string before;
  std::string after;
};

struct Journal {
  int format = 2;        // 1: the old bytes only, the file named by its identity
  FileIdentity file;     // format 1
  off_t length = 0;      // of the file before the change
  int recordLength = 0;  // format 2
  std::vector<JournalEntry> entries;
};

// The one limit of a journal's size: the writer refuses a change whose journal
// would be longer, and the reader reads every journal up to it. It takes a
// change of every record a record file's header can count, twice over.
inline constexpr std::size_t MAX_JOURNAL_BYTES = std::size_t{64} << 20;
// The highest record number of a record file, and the longest record.
inline constexpr long MAX_RECORD_NUMBER = 16777215;
inline constexpr int MAX_RECORD_LENGTH = 32767;

std::string encodeJournal(const Journal& journal);
// False for anything but a whole journal: one cut short by a crash, or emptied
// when its change was complete.
[[nodiscard]] bool decodeJournal(std::string_view bytes, Journal& journal);

// The journal file of the record file stored under that name.
std::filesystem::path journalPath(const std::filesystem::path& directory, std::string_view stored);
// The visible name an unusable journal of that file is set aside under: the
// file's name, ".journal-" and the first free number from 1.
std::string setAsideName(std::string_view stored, int number);

// Writes bytes as the journal of the file stored under that name in directory,
// synced, and the directory; journal receives it open. After a failure there is none.
[[nodiscard]] int writeJournal(FileSystem& fs, const std::filesystem::path& directory,
                               std::string_view stored, std::string_view bytes, PosixFile& journal);
// Puts the old bytes back into file after a failed change, synced; false when even that failed.
[[nodiscard]] bool rollBack(FileSystem& fs, const PosixFile& file, const Journal& journal);

// What a journal found beside its file means.
enum class JournalState {
  NONE,         // there is none
  FINISHED,     // empty or cut short: its change is complete or never began
  TORN,         // whole and the file's own: its change was cut short and is rolled back
  UNUSABLE,     // not to be trusted or not this file's: never applied
  IN_PROGRESS,  // a change holds the file's lock (another program on the same files)
};

struct JournalFinding {
  JournalState state = JournalState::NONE;
  std::string reason;  // UNUSABLE: why, in words
  Journal journal;     // TORN
};

// Judges the journal at path for file, records of recordLength bytes (0: as
// the journal says). Reads only; the caller holds the file's lock.
JournalFinding judgeJournal(const PosixFile& file, const std::filesystem::path& path, int recordLength);
// The file's bytes as the rollback of a torn journal leaves them.
void rollBackInMemory(std::string& bytes, const Journal& journal);

// What an unusable journal becomes: set aside (when the opening of its file
// can say so), or left where it is for that opening.
enum class Unusable { SET_ASIDE, LEAVE };

struct Recovery {
  JournalState state = JournalState::NONE;
  // UNUSABLE and set aside: the name it lies under now; empty when it could not be moved.
  std::string setAsideAs;
};

// The journal of the file stored under that name, found when the file is
// opened: rolled back into the file when it is whole and the file's own,
// removed when it is finished, and an unusable one as unusable says.
[[nodiscard]] int recoverJournal(FileSystem& fs, const PosixFile& file,
                                 const std::filesystem::path& directory, std::string_view stored,
                                 int recordLength, Unusable unusable, Recovery& done);

}  // namespace zpa
