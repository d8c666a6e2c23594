#include "editor/EmergencySave.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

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

int writeAll(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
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

int createEmergencyFile(int directoryFd, std::string_view bytes,
                        std::array<char, EMERGENCY_NAME_SIZE>& fileName) noexcept {
  fileName[0] = '\0';
  for (int n = 0; n < CANDIDATES; ++n) {
    std::array<char, EMERGENCY_NAME_SIZE> name{};
    candidateName(n, name);
    if (takenInOtherLetters(directoryFd, name.data())) continue;
    const int fd = ::openat(directoryFd, name.data(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return errno;
    fileName = name;
    int error = writeAll(fd, bytes);
    if (::fsync(fd) != 0 && error == 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    // The new name is on the disk only once the directory is synced too.
    if (::fsync(directoryFd) != 0 && error == 0 && errno != EINVAL) error = errno;
    return error;
  }
  return EEXIST;
}

int writeEmergencyFile(Disk& disk, std::string_view bytes, std::string& fileName) {
  fileName.clear();
  for (int n = 0; n < CANDIDATES; ++n) {
    const std::string name = emergencyFileName(n);
    // NEW creates the file exclusively and refuses a name taken in any way
    // (a file in other letters, a directory, a link); its close syncs file and directory.
    int handle = 0;
    const int opened = disk.open(name, OpenMode::NEW, handle);
    if (opened == dos::FILE_EXISTS) continue;
    if (opened != dos::OK) return opened;
    fileName = name;
    const int written = disk.write(handle, bytes);
    const int closed = disk.close(handle);
    return written != dos::OK ? written : closed;
  }
  return dos::TOO_MANY_FILES;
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
