#pragma once
// One way to put a whole new file in a name's place without ever leaving half
// of one there: the bytes go to a hidden temporary beside the target
// (HiddenName.h), which is synced and closed; the old file keeps a second name
// (a hard link) while the temporary is renamed over it; once the directory is
// synced the old name goes. Should the directory's sync fail, the old file is
// put back (or, where there was none, the new one removed), so that a write
// reported as failed leaves what was there. Only where the file system has no
// hard links does a failed sync leave the new file in place. What a crash
// leaves goes at the next start of the program (Disk::cleanUp).
//
// Used by the disk's REPLACE files, zpa-daten's output and the PDF printout
// into a directory. The emergency save has its own writer: it runs in a
// signal handler, where none of this may.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/PosixFile.h"

namespace zpa {

enum class Overwrite {
  ALLOWED,  // an existing target is replaced
  NEVER,    // the target must not exist: FILE_EXISTS, even for one made meanwhile
};

class FileReplacement {
 public:
  // name is the target's name in directory, as it is to be stored (empty when
  // only place() names it).
  FileReplacement(FileSystem& fs, std::filesystem::path directory, std::string name);
  // Abandons a temporary that was not committed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Makes the temporary ".zpa-NAME.tmp"; whatever holds that name (left by a
  // crash, or planted) goes first. With keepMode, the new file takes the old one's permissions.
  [[nodiscard]] int begin(bool keepMode);
  // Makes a temporary of a fresh name, ".zpa-" + tag + a number + ".tmp", for
  // writers that may run side by side in one directory. New files get the usual mode.
  [[nodiscard]] int beginUnique(std::string_view tag);
  // The temporary, open for writing, between begin and commit.
  const PosixFile& file() const { return file_; }
  const std::filesystem::path& temporary() const { return temporary_; }

  // Syncs and closes the temporary and puts it in the target's place. failure,
  // when not OK, is a write that went wrong before: then nothing is put in place
  // and failure is the result. After commit, successful or not, no temporary is left.
  [[nodiscard]] int commit(Overwrite overwrite, int failure = dos::OK);
  // commit in two halves, for a writer that picks the name only at the end
  // (the first free one of several): finish syncs and closes the temporary,
  // place gives it name. With Overwrite::NEVER, FILE_EXISTS leaves the
  // temporary for another try under another name; any other failure removes it.
  [[nodiscard]] int finish(int failure = dos::OK);
  [[nodiscard]] int place(std::string_view name, Overwrite overwrite);
  // Throws the temporary away; the target stays as it was.
  void abandon();

 private:
  FileSystem& fs_;
  std::filesystem::path directory_;
  std::string name_;
  std::filesystem::path temporary_;
  PosixFile file_;
  int finished_ = dos::BAD_FILE_NUMBER;  // finish()'s result, until then: nothing to place
};

// The whole of a file written at once: write (a DOS code back) fills the
// temporary, which then takes name's place in directory. tag as for beginUnique.
[[nodiscard]] int replaceFile(FileSystem& fs, const std::filesystem::path& directory, std::string_view name,
                              std::string_view tag, Overwrite overwrite,
                              const std::function<int(const PosixFile&)>& write);
// The same for bytes at hand, through the plain file system.
[[nodiscard]] int replaceFile(const std::filesystem::path& directory, std::string_view name,
                              std::string_view tag, Overwrite overwrite, std::string_view bytes);

}  // namespace zpa
