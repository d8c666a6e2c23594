#include "editor/EmergencySave.h"

#include "platform/DosError.h"

namespace zpa {

namespace {
constexpr std::string_view BASE = "NOTFALL";
constexpr std::size_t BASE_NAME_LENGTH = 8;
constexpr int CANDIDATES = 1000;
}  // namespace

std::string emergencyFileName(int n) {
  if (n <= 0) return std::string(BASE) + ".TXT";
  const std::string number = std::to_string(n);
  return std::string(BASE.substr(0, BASE_NAME_LENGTH - number.size())) + number + ".TXT";
}

int writeEmergencyFile(Disk& disk, std::string_view bytes, std::string& fileName) {
  fileName.clear();
  for (int n = 0; n < CANDIDATES; ++n) {
    const std::string name = emergencyFileName(n);
    const int found = disk.exists(name);
    if (found == dos::OK) continue;
    if (found != dos::FILE_NOT_FOUND) return found;
    int handle = 0;
    if (int code = disk.open(name, OpenMode::OUTPUT, handle); code != dos::OK) return code;
    fileName = name;
    const int written = disk.write(handle, bytes);
    const int closed = disk.close(handle);
    return written != dos::OK ? written : closed;
  }
  return dos::TOO_MANY_FILES;
}

}  // namespace zpa
