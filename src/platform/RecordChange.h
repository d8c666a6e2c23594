#pragma once
// Records written into a record file as one change: all of them or, after a
// failure (or a crash, once the file is next opened), none. The records as they
// are and as they will be go to the file's rollback journal first, which is
// synced before the file is touched; the change counts once the file is synced
// and the journal emptied. A full disk takes the change whole or not at all,
// and so does the journal's limit (MAX_JOURNAL_BYTES, refused as a full disk).

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/PosixFile.h"

namespace zpa {

// One record of a change: its number (from 1) and its bytes. A record shorter
// than the record length is filled with blanks, a longer one cut.
struct RecordWrite {
  long number;
  std::string_view bytes;
};

// The file a change goes to: open for writing, stored under name in directory.
struct RecordFileOnDisk {
  const std::filesystem::path& directory;
  const std::string& name;
  const PosixFile& file;
  int recordLength;
};

// The records (numbers already checked) as one change. When a failure cannot
// even be rolled back, damaged receives it: the journal stays on the disk, and
// the next opening of the file puts the old bytes back.
[[nodiscard]] int changeRecords(FileSystem& fs, const RecordFileOnDisk& target,
                                std::span<const RecordWrite> records, int& damaged);

}  // namespace zpa
