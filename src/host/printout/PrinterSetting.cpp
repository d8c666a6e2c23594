/*
 * Sorts a printer setting into a kind of destination: the spooler words are tried first, then
 * pdf:, and whatever remains is a path, where the file system tells a device from a file. Nothing
 * is opened or created on the way. A value that is refused comes back as INVALID together with the
 * message for the user.
 */
#include "host/printout/PrinterSetting.h"

#include <sys/stat.h>

#include <cctype>
#include <utility>

namespace zpa {

namespace {

// The words must stay in lower case, because startsWith lowers only the characters of the value
// before comparing.
constexpr std::string_view PDF_SPOOLER = "lp";
constexpr std::string_view RAW_SPOOLER = "lp-raw";
constexpr std::string_view PDF_PREFIX = "pdf:";
constexpr std::string_view DEVICE_DIRECTORY = "/dev/";
constexpr std::string_view SHARED_MEMORY_DIRECTORY = "/dev/shm/";

// A character device, or a missing path under /dev/ (a printer switched off or
// unplugged; /dev/shm holds plain files).
bool isDevicePath(const std::string& path) {
  struct stat info {};
  // Where something exists its type decides, not its place: an ordinary file under /dev/ is no
  // device, while a symbolic link to a character device is one, since stat follows links.
  if (::stat(path.c_str(), &info) == 0) return S_ISCHR(info.st_mode);
  return path.rfind(DEVICE_DIRECTORY, 0) == 0 && path.rfind(SHARED_MEMORY_DIRECTORY, 0) != 0;
}

}  // namespace

bool validQueueName(std::string_view queue) {
  // A leading "-" would let lp read the name as an option.
  if (queue.empty() || queue.size() > 127 || queue.front() == '-') return false;
  for (char c : queue) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
              c == '_' || c == '-' || c == '@';
    if (!ok) return false;
  }
  return true;
}

std::string absolutePathText(const std::filesystem::path& path) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(path, ec);
  // Normalising works on the text alone: /a/b/../c becomes /a/c even if b is a symbolic link.
  return ec ? path.string() : absolute.lexically_normal().string();
}

std::optional<Paper> paperFromSetting(std::optional<std::string_view> setting) {
  if (!setting || setting->empty()) return Paper::A4;
  std::string value(*setting);
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (value == "a4") return Paper::A4;
  if (value == "letter") return Paper::LETTER;
  return std::nullopt;
}

PrinterTarget printerTarget(std::string_view value) {
  const auto startsWith = [value](std::string_view prefix) {
    if (value.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(value[i])) != prefix[i]) return false;
    return true;
  };
  // A value that merely begins with a word, such as "lpt.txt", matches neither form below, leaves
  // the loop and ends as a file path.
  for (auto [prefix, kind] :
       {std::pair{RAW_SPOOLER, PrinterKind::RAW_SPOOLER}, std::pair{PDF_SPOOLER, PrinterKind::PDF_SPOOLER}}) {
    if (!startsWith(prefix)) continue;
    // "lp" and "lp:" both mean the default destination, shown by an empty where.
    if (value.size() == prefix.size() || (value.size() == prefix.size() + 1 && value.back() == ':'))
      return {kind, "", ""};
    if (value.size() > prefix.size() + 1 && value[prefix.size()] == ':') {
      std::string_view queue = value.substr(prefix.size() + 1);
      if (validQueueName(queue)) return {kind, std::string(queue), ""};
      return {PrinterKind::INVALID, std::string(queue),
              "ZPA_PRINTER: der Name der Druckerwarteschlange „" + std::string(queue) +
                  "“ ist nicht erlaubt (nur Buchstaben, Ziffern und . _ - @, nicht - am Anfang)"};
    }
  }
  if (startsWith(PDF_PREFIX)) {
    std::string_view directory = value.substr(PDF_PREFIX.size());
    if (!directory.empty()) return {PrinterKind::PDF_DIRECTORY, absolutePathText(directory), ""};
    return {PrinterKind::INVALID, "", "ZPA_PRINTER: nach „pdf:“ fehlt das Verzeichnis für die PDF-Dateien"};
  }
  std::string path(value);
  if (isDevicePath(path)) return {PrinterKind::DEVICE, path, ""};
  // Made absolute so that a later change of the current directory does not move the output.
  return {PrinterKind::FILE, absolutePathText(path), ""};
}

}  // namespace zpa
