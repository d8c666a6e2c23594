#include "editor/EmergencySave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/DosError.h"
#include "platform/DosText.h"

namespace zpa {

namespace {
constexpr std::string_view BASE = "NOTFALL";
constexpr std::string_view EXTENSION = ".TXT";
constexpr std::size_t BASE_NAME_LENGTH = 8;
constexpr int CANDIDATES = 1000;

// The n-th candidate into name, NUL-terminated, without allocating.
void candidateName(int n, std::array<char, EMERGENCY_NAME_SIZE>& name) noexcept {
  char digits[4] = {};
  std::size_t count = 0;
  for (int v = n; v > 0 && count < sizeof digits; v /= 10) digits[count++] = static_cast<char>('0' + v % 10);
  std::size_t at = 0;
  for (std::size_t i = 0; i < BASE.size() && i < BASE_NAME_LENGTH - count; ++i) name[at++] = BASE[i];
  while (count > 0) name[at++] = digits[--count];
  for (char c : EXTENSION) name[at++] = c;
  name[at] = '\0';
}

char upper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameIgnoringCase(const char* a, const char* b) noexcept {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (upper(*a) != upper(*b)) return false;
  }
  return *a == *b;
}

// True when the directory holds name in other letters. The entries are read
// with the raw system call into a buffer on the stack: nothing is allocated.
bool takenInOtherLetters(int directoryFd, const char* name) noexcept {
  if (::lseek(directoryFd, 0, SEEK_SET) != 0) return false;
  alignas(8) char buffer[4096];
  for (;;) {
    const long got = ::syscall(SYS_getdents64, directoryFd, buffer, sizeof buffer);
    if (got <= 0) return false;
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      if (sameIgnoringCase(entry->d_name, name)) return true;
      at += entry->d_reclen;
    }
  }
}

// Writes bytes, counting in written what reached the file.
int writeAll(int fd, std::string_view bytes, std::size_t& written) noexcept {
  written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

// The disk's code for an errno, as the words of the report tell them apart.
int dosCodeOf(int error) noexcept {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos::DISK_FULL;
    case EACCES:
    case EPERM:
    case EROFS:
      return dos::WRITE_PROTECTED;
    case ENOENT:
    case ENOTDIR:
      return dos::FILE_NOT_FOUND;
    case EEXIST:
      return dos::FILE_EXISTS;
    default:
      return dos::DEVICE_IO_ERROR;
  }
}

std::string_view reasonOf(int code) noexcept {
  switch (code) {
    case dos::DISK_FULL:
      return "die Platte ist voll";
    case dos::WRITE_PROTECTED:
      return "das Datenverzeichnis ist schreibgeschützt";
    case dos::FILE_NOT_FOUND:
    case dos::PATH_NOT_FOUND:
      return "das Datenverzeichnis fehlt";
    case dos::FILE_EXISTS:
      return "alle Namen NOTFALL*.TXT sind vergeben";
    case dos::TOO_MANY_FILES:
      return "zu viele offene Dateien";
    default:
      return "Gerätefehler";
  }
}

EmergencyOutcome outcomeOf(const std::array<char, EMERGENCY_NAME_SIZE>& name, std::size_t written,
                           std::size_t wanted, int code) noexcept {
  EmergencyOutcome outcome;
  outcome.error = code;
  if (code == dos::OK && written == wanted) {
    outcome.kind = EmergencyOutcome::Kind::SAVED;
  } else if (written > 0) {
    outcome.kind = EmergencyOutcome::Kind::PARTLY;
  } else {
    outcome.kind = EmergencyOutcome::Kind::FAILED;
    return outcome;
  }
  outcome.name = name;
  return outcome;
}

EmergencyOutcome failed(int code) noexcept {
  EmergencyOutcome outcome;
  outcome.kind = EmergencyOutcome::Kind::FAILED;
  outcome.error = code;
  return outcome;
}

// A line's cells from the emulated memory, 2 bytes a cell (character, attribute).
std::size_t appendLine(const Memory& memory, std::uint16_t segment, std::uint16_t offset, std::span<char> out,
                       std::size_t at) noexcept {
  int length = 0;
  for (int c = 0; c < TEXT_COLUMNS; ++c) {
    if (memory.byte(segment, static_cast<std::uint16_t>(offset + 2 * c)) != ' ') length = c + 1;
  }
  for (int c = 0; c < length; ++c)
    out[at++] = static_cast<char>(memory.byte(segment, static_cast<std::uint16_t>(offset + 2 * c)));
  return at;
}
}  // namespace

std::string emergencyFileName(int n) {
  std::array<char, EMERGENCY_NAME_SIZE> name{};
  candidateName(n, name);
  return name.data();
}

EmergencyOutcome createEmergencyFile(int directoryFd, std::string_view bytes) noexcept {
  for (int n = 0; n < CANDIDATES; ++n) {
    std::array<char, EMERGENCY_NAME_SIZE> name{};
    candidateName(n, name);
    if (takenInOtherLetters(directoryFd, name.data())) continue;
    const int fd = ::openat(directoryFd, name.data(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return failed(dosCodeOf(errno));
    std::size_t written = 0;
    int error = writeAll(fd, bytes, written);
    if (::fsync(fd) != 0 && error == 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    // An empty file would pass for a rescued text that had nothing in it.
    if (written == 0 && !bytes.empty()) ::unlinkat(directoryFd, name.data(), 0);
    // The new name (or its removal) is on the disk only once the directory is synced too.
    if (::fsync(directoryFd) != 0 && error == 0 && errno != EINVAL) error = errno;
    return outcomeOf(name, written, bytes.size(), error == 0 ? dos::OK : dosCodeOf(error));
  }
  return failed(dos::FILE_EXISTS);
}

EmergencyOutcome writeEmergencyFile(Disk& disk, std::string_view bytes) {
  for (int n = 0; n < CANDIDATES; ++n) {
    const std::string name = emergencyFileName(n);
    // NEW creates the file exclusively and refuses a name taken in any way
    // (a file in other letters, a directory, a link); its close syncs file and directory.
    int handle = 0;
    const int opened = disk.open(name, OpenMode::NEW, handle);
    if (opened == dos::FILE_EXISTS) continue;
    if (opened != dos::OK) return failed(opened);
    const int written = disk.write(handle, bytes);
    // What reached the file, read before the close, which may fail too.
    const long length = disk.length(handle);
    const int closed = disk.close(handle);
    const std::size_t kept = length > 0 ? static_cast<std::size_t>(length) : 0;
    // An empty file would pass for a rescued text; one that cannot even be
    // removed is left to the failure that the outcome already reports.
    if (kept == 0 && !bytes.empty()) static_cast<void>(disk.remove(name));
    std::array<char, EMERGENCY_NAME_SIZE> stored{};
    candidateName(n, stored);
    return outcomeOf(stored, std::min(kept, bytes.size()), bytes.size(),
                     written != dos::OK ? written : closed);
  }
  return failed(dos::FILE_EXISTS);
}

std::size_t describeEmergencyOutcome(const EmergencyOutcome& outcome, std::string_view directory,
                                     std::span<char> out) noexcept {
  std::size_t at = 0;
  // Cut at the end of out, keeping room for the newline.
  const auto add = [&](std::string_view part) {
    for (char c : part) {
      if (at + 1 < out.size()) out[at++] = c;
    }
  };
  const auto where = [&] {
    add(directory);
    if (!directory.empty() && directory.back() != '/') add("/");
    add(outcome.name.data());
  };
  switch (outcome.kind) {
    case EmergencyOutcome::Kind::NOTHING:
      return 0;
    case EmergencyOutcome::Kind::SAVED:
      add("zpaprg: Text gesichert in ");
      where();
      break;
    case EmergencyOutcome::Kind::PARTLY:
      add("zpaprg: Text nur zum Teil gesichert in ");
      where();
      add(" (");
      add(reasonOf(outcome.error));
      add(")");
      break;
    case EmergencyOutcome::Kind::FAILED:
      add("zpaprg: Text konnte nicht gesichert werden: ");
      add(reasonOf(outcome.error));
      break;
  }
  if (at < out.size()) out[at++] = '\n';
  return at;
}

std::size_t composeEmergencyText(const EmergencyTextSource& source, std::span<char> out) noexcept {
  if (source.memory == nullptr || out.size() < EMERGENCY_TEXT_SIZE || source.ruler.size() > TEXT_COLUMNS)
    return 0;
  // Where text line k stands: on the screen while it is in the window, else in the buffer.
  const auto place = [&](int k, std::uint16_t& segment, std::uint16_t& offset) {
    if (k >= source.windowFirstLine && k < source.windowFirstLine + source.windowLines) {
      segment = source.screenSegment;
      offset =
          static_cast<std::uint16_t>(source.windowOffset + SCREEN_ROW_BYTES * (k - source.windowFirstLine));
    } else {
      segment = source.bufferSegment;
      offset = static_cast<std::uint16_t>(SCREEN_ROW_BYTES * k);
    }
  };
  std::size_t at = 0;
  // The bytes of a text file (TextFileFormat.h), composed here without
  // allocating, as a crash handler may: ruler, lines to the last non-blank one, end byte.
  const auto lineEnd = [&] {
    for (char c : DOS_LINE_END) out[at++] = c;
  };
  for (char c : source.ruler) out[at++] = c;
  lineEnd();
  int last = -1;
  for (int k = TEXT_LINES - 1; k >= 0 && last < 0; --k) {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    place(k, segment, offset);
    for (int c = 0; c < TEXT_COLUMNS; ++c) {
      if (source.memory->byte(segment, static_cast<std::uint16_t>(offset + 2 * c)) != ' ') {
        last = k;
        break;
      }
    }
  }
  for (int k = 0; k <= last; ++k) {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    place(k, segment, offset);
    at = appendLine(*source.memory, segment, offset, out, at);
    lineEnd();
  }
  out[at++] = DOS_END_BYTE;
  return at;
}

}  // namespace zpa
