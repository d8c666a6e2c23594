/*
 * Swaps the stream of a record file for one over a copy in memory, which the export then reads and
 * seeks in like the file itself. The journal is judged and the bytes are read under one lock, so
 * both belong to the same state of the file. A cut-off change is undone in the buffer before the
 * buffer goes into the memory file.
 */
#include "daten/RecordFileImage.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/PosixFile.h"
#include "platform/RollbackJournal.h"

namespace zpa::daten {

InputFile asTheProgramFindsIt(InputFile in, const std::filesystem::path& path, int recordLength,
                              Reports& report) {
  if (!in || path == "-") return in;
  // A duplicate, because PosixFile closes what it owns and the stream must keep its own
  // descriptor.
  const PosixFile file(::dup(::fileno(in.get())));
  if (!file.isRegular()) return in;
  const std::filesystem::path directory = path.parent_path().empty() ? "." : path.parent_path();
  const std::filesystem::path journal = journalPath(directory, path.filename().string());
  // The program's change holds this lock from its journal's first byte to its last.
  const FileLock held(file, FileLock::Wait::UNTIL_FREE);
  // Judged only with the lock held: the journal of a change still running could otherwise pass for
  // one left by a crash.
  const JournalFinding found = judgeJournal(file, journal, recordLength);
  if (found.state == JournalState::UNUSABLE) {
    report("daneben liegt ein Journal (" + journal.filename().string() + "), das zpaprg nicht anwendet: " +
           found.reason + "; ob eine Änderung der Datei mittendrin abbrach, ist so nicht zu sagen. " +
           "zpaprg legt es beim nächsten Öffnen der Datei beiseite; danach gelingt die Ausgabe.");
    return nullptr;
  }
  struct stat info {};
  if (::fstat(file.fd(), &info) != 0) return in;
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  if (const int error = file.readAllAt(bytes.data(), bytes.size(), 0, done); error != 0) {
    report(std::string("kann nicht gelesen werden: ") + std::strerror(error));
    return nullptr;
  }
  // If 1000 bytes were expected and 900 came, the image has 900, so checkRecordFile measures what
  // was read and not a tail of zeros.
  bytes.resize(done);
  if (found.state == JournalState::TORN) {
    rollBackInMemory(bytes, found.journal);
    report(
        "eine Änderung brach mittendrin ab; ausgegeben wird die Datei wie vor ihr (zpaprg bringt die "
        "Datei selbst beim nächsten Öffnen in diesen Stand)");
  }
  // The bytes as read under the lock: a change that begins now does not reach the output.
  PosixFile copy(::memfd_create("zpa-daten", MFD_CLOEXEC));
  if (!copy.isOpen() || copy.writeAllAt(bytes, 0) != 0) {
    report(std::string("kann nicht gelesen werden: ") + std::strerror(errno));
    return nullptr;
  }
  // checkRecordFile reads record 1 without seeking, so the stream handed back has to stand at byte
  // 0.
  InputFile image(::fdopen(copy.fd(), "rb"));
  if (!image) {
    report(std::string("kann nicht gelesen werden: ") + std::strerror(errno));
    return nullptr;
  }
  static_cast<void>(copy.release());  // the stream closes it
  return image;
}

}  // namespace zpa::daten
