#pragma once
// The data directory with DOS semantics: 8.3 names matched without regard to
// case (a new file takes the name as given), sequential files with CR LF and
// the 1Ah end byte, fixed-length records, listing with * and ? patterns.
// A file the program holds open cannot be deleted or truncated. Every failure
// is a DOS error code (DosError.h); nothing throws out of this layer.
// Names never carry a directory: a name with a path separator is refused.
//
// Nothing outside the directory is ever opened, and nothing but regular files:
// a FIFO, device, socket or directory under a file's name is refused before it
// is opened (NOT_A_FILE); a symbolic link is followed for reading only when it
// ends at a regular file inside the directory, and never for a write. New files
// are made exclusively, never through a link. Reading is buffered: a file is
// read only as far as its reader asks, whatever its size.
//
// Durability: a file written sequentially is synced when it is closed (and the
// directory when the file is new); records are written through a rollback
// journal (putRecords), so that a failure or a crash at any point leaves the
// records as they were before the write or as they are after it.
//
// Injected faults: a write-protected disk refuses every write with 70 (reading
// still works); a disk-full budget counts the bytes that writes add - write()
// keeps the bytes that still fit and reports 61, putRecords() writes its
// records whole or not at all; a step hook fails or kills at the Nth step.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DosError.h"

namespace zpa {

enum class OpenMode {
  INPUT,    // sequential reading; the file must exist
  OUTPUT,   // sequential writing; created, or an existing file cut to length 0
  APPEND,   // sequential writing at the end; created when missing
  REPLACE,  // sequential writing into a new file beside the old one; close() puts
            // it in the old one's place, abandon() or a failed close leaves the old file as it was
            // (a write that failed on the handle makes close() fail and commit nothing)
  RANDOM,   // fixed-length records, reading and writing; created when missing
  NEW,      // sequential writing into a file that must not exist yet (FILE_EXISTS)
};

// What a counted step does (WRITE includes the opening that truncates a file).
enum class DiskStep { CREATE, WRITE, TRUNCATE, SYNC, SYNC_DIRECTORY, CLOSE, RENAME, REMOVE };

// One record of putRecords(): its number (from 1) and its bytes.
struct RecordWrite {
  long number;
  std::string_view bytes;
};

class Disk {
 public:
  explicit Disk(std::filesystem::path directory);
  ~Disk();
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  // Opens name; handle receives a small positive number. recordLength only for
  // RANDOM (0 means BASIC's 128). OUTPUT, APPEND and REPLACE on an open file give 55.
  int open(std::string_view name, OpenMode mode, int& handle, int recordLength = 0);
  // Closes a handle; for REPLACE this commits the new file (an error code when that fails,
  // and the old file stays). Closing an unknown handle does nothing.
  int close(int handle);
  // REPLACE only: throws the new file away and keeps the old one.
  void abandon(int handle);
  // Closes everything; a REPLACE still open is abandoned, not committed.
  void closeAll();

  // Sequential output.
  int write(int handle, std::string_view bytes);
  // Sequential input. endOfFile is true at the 1Ah byte or the physical end.
  bool endOfFile(int handle) const;
  // One byte; INPUT_PAST_END at the end (1Ah counts as the end).
  int readByte(int handle, std::uint8_t& byte);
  // Raw bytes regardless of 1Ah (image files); fewer at the physical end.
  int readBytes(int handle, std::size_t count, std::string& bytes);
  // A line up to CR LF (or LF alone); INPUT_PAST_END when nothing is left.
  int readLine(int handle, std::string& line);

  // Records are numbered from 1. Reading past the end gives recordLength zero
  // bytes and 0; writing past the end extends the file. A record shorter than
  // recordLength is filled with blanks, a longer one cut.
  int getRecord(int handle, long number, std::string& record);
  int putRecord(int handle, long number, std::string_view record);
  // Writes the records as one change: all of them or, after a failure (or a
  // crash, once the file is next opened), none. The old bytes go to a journal
  // beside the file first, which is synced before the file is touched; the
  // change counts once the file is synced and the journal emptied.
  int putRecords(int handle, std::span<const RecordWrite> records);
  // Length of an open file in bytes.
  long length(int handle) const;

  // 0 when the file exists, FILE_NOT_FOUND otherwise (or the name's error).
  int exists(std::string_view name) const;
  // FILE_ALREADY_OPEN for an open file, FILE_NOT_FOUND when missing.
  int remove(std::string_view name);
  // Names matching a pattern with * and ?, as stored, in directory order
  // (sorted without regard to case). FILE_NOT_FOUND when none match. Name and
  // extension are matched separately ("*.TXT" finds brief.txt); "*" alone matches
  // every file. Directories, hidden files, FIFOs, devices and links that end
  // outside the directory are never listed.
  int list(std::string_view pattern, std::vector<std::string>& names) const;
  bool isOpen(std::string_view name) const;

  // Start of a run: temporaries a crash left are removed, and record files a
  // crash interrupted are put back as they were before their last change.
  void cleanUp();
  // The start-up write test: the disk takes a new file. A file TEST is made
  // when there is none; one that is there (the user's own, a link) stays untouched.
  int testWritable();

  // Faults, as a test or a front end injects them.
  void setWriteProtected(bool on) { writeProtected_ = on; }
  bool writeProtected() const { return writeProtected_; }
  // The disk accepts this many more bytes, then reports DISK_FULL; nothing = no limit.
  void setFullAfter(std::optional<long> bytes) { fullAfter_ = bytes; }

  // Steps are the operations that change what is on the disk: every write,
  // sync, rename, close of a file opened for writing, removal, truncation and
  // creation. They are counted from 0 since the last resetSteps().
  long steps() const { return steps_; }
  void resetSteps() { steps_ = 0; }
  // The step numbered `step` fails with code (once; nothing = no fault). A loop
  // that fails step 0, 1, 2, ... until the operation succeeds tries every
  // failure point of that operation.
  void failStep(std::optional<long> step, int code = dos::DEVICE_IO_ERROR);
  // At the step numbered `step` the process is killed (SIGKILL) before the step
  // is taken, as a power cut or kill -9 would end it.
  void killAtStep(std::optional<long> step) { killAt_ = step; }
  // While set, every step taken is added to trace, in order.
  void traceSteps(std::vector<DiskStep>* trace) { trace_ = trace; }
  // While set, every read of the directory (a look-up of a name, a listing)
  // fails with code, as a failing disk's would.
  void failDirectoryReads(std::optional<int> code) { directoryReadFault_ = code; }

  // The stored name matching name without regard to case, if there is one.
  std::optional<std::string> storedName(std::string_view name) const;
  // The same, with the error of a directory that cannot be read: then stored
  // says nothing, and the caller must not take the name for a free one.
  int lookUp(std::string_view name, std::optional<std::string>& stored) const;
  // True when name is usable: not empty, no path separator, no leading "."
  // (so neither "." nor ".." nor a hidden file).
  static bool validName(std::string_view name);

 private:
  struct OpenFile;
  struct Target;
  std::filesystem::path directory_;
  std::filesystem::path realDirectory_;  // without links, for telling what lies inside
  std::map<int, std::unique_ptr<OpenFile>> files_;
  bool writeProtected_ = false;
  std::optional<long> fullAfter_;
  long steps_ = 0;
  std::optional<long> failAt_;
  int failCode_ = 0;
  std::optional<long> killAt_;
  std::optional<int> directoryReadFault_;
  std::vector<DiskStep>* trace_ = nullptr;
  // Counts one step; the injected failure's code when this step is to fail.
  int step(DiskStep kind);
  // DISK_FULL when the injected budget cannot take bytes; otherwise takes them.
  int consumeSpace(std::size_t bytes);
  // How many of bytes the budget still takes (all of them without a budget).
  std::size_t spaceFor(std::size_t bytes) const;
  OpenFile* find(int handle) const;
  // What the stored name stands for, checked for reading or for writing.
  int inspect(const std::string& stored, bool forWriting, Target& target) const;
  int openInput(OpenFile& file, const Target& target);
  int openRandom(OpenFile& file, const Target& target);
  // Creates path exclusively, never through a link; syncs the directory.
  int createExclusive(const std::filesystem::path& path, int flags, int& fd);
  int syncDirectory();
  int removePath(const std::filesystem::path& path);
  // The record file's journal: rolled back into the file when it is whole, removed in any case.
  int recoverJournal(int fd, const std::filesystem::path& journal);
  // Puts the old bytes back after a failed change; false when even that failed.
  bool rollBack(OpenFile& file, std::string_view journal);
  std::filesystem::path journalPath(const std::string& stored) const;
  // Fills an INPUT file's buffer when it is used up; false at the physical end.
  bool fill(OpenFile& file) const;
};

}  // namespace zpa
