#include "host/terminal/NewUserFiles.h"

#include <array>
#include <string_view>
#include <utility>

#include "base/Settings.h"
#include "codepage/Cp437.h"
#include "platform/DosError.h"

namespace zpa::terminal {

namespace {

constexpr std::string_view PRINTER_FILE = "DRUCKER.ZPA";

int writeFile(Disk& disk, std::string_view name, std::string_view bytes) {
  int handle = 0;
  int error = disk.open(name, OpenMode::NEW, handle);
  if (error != dos::OK) return error;
  error = disk.write(handle, bytes);
  if (error != dos::OK) {
    disk.abandon(handle);
    return error;
  }
  return disk.close(handle);
}

}  // namespace

std::string newPrinterFile() {
  // Port 889 (the first parallel port) and the mask 152 (not busy, selected,
  // no error), which the virtual printer answers as ready; that line takes
  // no note, its rest would be read as the first control string. Text after
  // the last comma of a code line is not read: it names the line, and holds
  // no comma.
  constexpr std::array<std::string_view, 9> LINES = {
      "889,152",
      "27,69,          Fettdruck ein (ESC E)",
      "27,70,          Fettdruck aus (ESC F)",
      "15,             Schmalschrift ein (SI)",
      "18,             Schmalschrift aus (DC2)",
      "27,77,          12 Zeichen je Zoll (ESC M)",
      "27,80,          10 Zeichen je Zoll (ESC P)",
      "27,48,          Zeilenabstand 1/8 Zoll (ESC 0)",
      "27,50,          Zeilenabstand 1/6 Zoll (ESC 2)",
  };
  std::string bytes;
  for (const std::string_view line : LINES) bytes += cp437(line) + "\r\n";
  return bytes + '\x1a';
}

int writeNewUserFiles(Disk& disk, std::string& name) {
  const std::array<std::pair<std::string_view, std::string>, 2> files = {{
      {SETTINGS_FILE, Settings::newUserFile()},
      {PRINTER_FILE, newPrinterFile()},
  }};
  for (const auto& [file, bytes] : files) {
    name = file;
    if (const int error = writeFile(disk, file, bytes); error != dos::OK) return error;
  }
  return dos::OK;
}

}  // namespace zpa::terminal
