#pragma once
// The rollback journal of a record file: before a change touches the file,
// the file's length and the old bytes of every record the change overwrites go
// to a hidden file beside it (HiddenName.h), synced; the change counts once the
// file is synced and the journal emptied. A journal found whole at the next
// opening (a crash cut the change short) is rolled back into the file.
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
// (an inode number is given out again once its file is gone; 0 where the
// file system keeps no such moment).
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  unsigned long long born = 0;  // nanoseconds
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const PosixFile& file);

struct JournalEntry {
  off_t offset = 0;
  std::string bytes;
};

struct Journal {
  // The file it belongs to: a file put in its place since (a copy, an import)
  // is another file, and the journal is not for it.
  FileIdentity file;
  off_t length = 0;  // of the file before the change
  std::vector<JournalEntry> entries;
};

// A journal longer than this is no journal of ours and is not read on.
inline constexpr std::size_t MAX_JOURNAL_BYTES = 1 << 20;

std::string encodeJournal(const Journal& journal);
// False for anything but a whole journal: one cut short by a crash, or emptied
// when its change was complete.
[[nodiscard]] bool decodeJournal(std::string_view bytes, Journal& journal);

// The journal file of the record file stored under that name.
std::filesystem::path journalPath(const std::filesystem::path& directory, std::string_view stored);

// Writes bytes as the journal of the file stored under that name in directory,
// synced, and the directory; journal receives it open. After a failure there is none.
[[nodiscard]] int writeJournal(FileSystem& fs, const std::filesystem::path& directory,
                               std::string_view stored, std::string_view bytes, PosixFile& journal);
// Puts the old bytes back into file after a failed change, synced; false when even that failed.
[[nodiscard]] bool rollBack(FileSystem& fs, const PosixFile& file, const Journal& journal);
// The journal of the file stored under that name, found when the file is
// opened: rolled back into the file when it is whole and the file's own,
// removed in any case. A change that holds the file's lock is in progress
// (another program on the same files): its journal is left alone.
[[nodiscard]] int recoverJournal(FileSystem& fs, const PosixFile& file,
                                 const std::filesystem::path& directory, std::string_view stored);

}  // namespace zpa
