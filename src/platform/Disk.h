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
// Faults: every call that changes the disk goes through the installed
// FileSystem (DiskFaults puts write protection, a full disk, failing steps and
// kills in its way); a write-protected disk refuses every write with 70, a
// full one keeps what fits of a write() and takes putRecords() whole or not at all.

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
#include "platform/FileSystem.h"
#include "platform/PosixFile.h"
#include "platform/RecordChange.h"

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

class Disk {
 public:
  explicit Disk(std::filesystem::path directory);
  ~Disk();
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  // Opens name; handle receives a small positive number. recordLength only for
  // RANDOM (0 means BASIC's 128). OUTPUT, APPEND and REPLACE on an open file give 55.
  // RANDOM beside a journal that cannot be used gives JOURNAL_SET_ASIDE with the file open.
  [[nodiscard]] int open(std::string_view name, OpenMode mode, int& handle, int recordLength = 0);
  // The journal the last JOURNAL_SET_ASIDE was about: its file, and the name it
  // lies under now (empty: it could not be moved and keeps its hidden name).
  struct SetAsideJournal {
    std::string file;
    std::string setAsideAs;
  };
  const SetAsideJournal& setAsideJournal() const { return setAside_; }
  // Closes a handle; for REPLACE this commits the new file (an error code when that fails,
  // and the old file stays). Closing an unknown handle does nothing.
  [[nodiscard]] int close(int handle);
  // REPLACE only: throws the new file away and keeps the old one.
  void abandon(int handle);
  // Closes everything; a REPLACE still open is abandoned, not committed.
  void closeAll();

  // Sequential output.
  [[nodiscard]] int write(int handle, std::string_view bytes);
  // Sequential input. endOfFile is true at the 1Ah byte or the physical end.
  bool endOfFile(int handle) const;
  // One byte; INPUT_PAST_END at the end (1Ah counts as the end).
  [[nodiscard]] int readByte(int handle, std::uint8_t& byte);
  // Raw bytes regardless of 1Ah (image files); fewer at the physical end.
  [[nodiscard]] int readBytes(int handle, std::size_t count, std::string& bytes);
  // A line up to CR LF (or LF alone); INPUT_PAST_END when nothing is left.
  [[nodiscard]] int readLine(int handle, std::string& line);

  // Records are numbered from 1. Reading past the end gives recordLength zero
  // bytes and 0; writing past the end extends the file. A record shorter than
  // recordLength is filled with blanks, a longer one cut.
  [[nodiscard]] int getRecord(int handle, long number, std::string& record);
  [[nodiscard]] int putRecord(int handle, long number, std::string_view record);
  // Writes the records as one change: all of them or, after a failure (or a
  // crash, once the file is next opened), none. The records go to a journal
  // beside the file first, which is synced before the file is touched; the
  // change counts once the file is synced and the journal emptied.
  [[nodiscard]] int putRecords(int handle, std::span<const RecordWrite> records);
  // Length of an open file in bytes.
  long length(int handle) const;

  // 0 when the file exists, FILE_NOT_FOUND otherwise (or the name's error).
  [[nodiscard]] int exists(std::string_view name) const;
  // FILE_ALREADY_OPEN for an open file, FILE_NOT_FOUND when missing.
  [[nodiscard]] int remove(std::string_view name);
  // Names matching a pattern with * and ?, as stored, in directory order
  // (sorted without regard to case). FILE_NOT_FOUND when none match. Name and
  // extension are matched separately ("*.TXT" finds brief.txt); "*" alone matches
  // every file. Directories, hidden files, FIFOs, devices and links that end
  // outside the directory are never listed.
  [[nodiscard]] int list(std::string_view pattern, std::vector<std::string>& names) const;
  bool isOpen(std::string_view name) const;

  // Start of a run: temporaries a crash left are removed, and record files a
  // crash interrupted are put back as they were before their last change.
  void cleanUp();
  // The start-up write test: the disk takes a new file. A file TEST is made
  // when there is none; one that is there (the user's own, a link) stays untouched.
  [[nodiscard]] int testWritable();

  // From now on every call that changes the disk goes through fs (a test's or
  // a front end's DiskFaults), which must outlive the disk's use of it.
  void useFileSystem(FileSystem& fs) { fs_ = &fs; }
  bool writeProtected() const { return fs_->writeProtected(); }

  // From holdListing() to releaseListing() (the start, which looks up a dozen
  // names) the directory is read once and names are looked up in that reading;
  // whatever this disk changes there makes it read again.
  void holdListing();
  void releaseListing();

  // The stored name matching name without regard to case, if there is one.
  std::optional<std::string> storedName(std::string_view name) const;
  // The same, with the error of a directory that cannot be read: then stored
  // says nothing, and the caller must not take the name for a free one.
  [[nodiscard]] int lookUp(std::string_view name, std::optional<std::string>& stored) const;
  // True when name is usable: not empty, no path separator, no leading "."
  // (so neither "." nor ".." nor a hidden file).
  static bool validName(std::string_view name);

 private:
  struct OpenFile;
  struct Target;
  std::filesystem::path directory_;
  std::filesystem::path realDirectory_;  // without links, for telling what lies inside
  std::map<int, std::unique_ptr<OpenFile>> files_;
  FileSystem system_;
  FileSystem* fs_ = &system_;
  struct ListedFile {
    std::string name;
    bool regular = false;  // a regular file or a link to one: no FIFO, no device
    bool hidden = false;   // our temporaries and journals, for cleanUp() only
  };
  bool listingHeld_ = false;
  mutable std::optional<std::vector<ListedFile>> listing_;  // the directory's visible entries
  static void keepEntry(const std::filesystem::directory_entry& entry, std::vector<ListedFile>& files);
  [[nodiscard]] int heldListing(const std::vector<ListedFile>*& files) const;
  OpenFile* find(int handle) const;
  // What the stored name stands for, checked for reading or for writing.
  [[nodiscard]] int inspect(const std::string& stored, bool forWriting, Target& target) const;
  [[nodiscard]] int openInput(OpenFile& file, const Target& target);
  [[nodiscard]] int openOutput(OpenFile& file, const Target& target);
  [[nodiscard]] int openReplace(OpenFile& file, const Target& target);
  [[nodiscard]] int openRandom(OpenFile& file, const Target& target);
  SetAsideJournal setAside_;
  // RANDOM: the file opened anew for writing when its write protection is gone.
  void reopenWritable(OpenFile& file);
  // Fills an INPUT file's buffer when it is used up; false at the physical end.
  bool fill(OpenFile& file) const;
};

}  // namespace zpa
