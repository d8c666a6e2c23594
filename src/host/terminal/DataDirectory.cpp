/*
 * Chooses the data directory of a run, fills a new one for --init and words the reason when a
 * start fails. initDataDirectory works in a fixed order: it checks the templates and the target
 * before it changes anything, copies the templates, reads the copied CONFIG.ZPA to learn the names
 * of the standard files, creates those, and writes the new user's files last. Each file made is
 * noted in a list, from which a later failure takes the new files away again. Errors go out as one
 * German line each.
 */
#include "host/terminal/DataDirectory.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "base/Configuration.h"
#include "base/Settings.h"
#include "host/terminal/NewUserFiles.h"
#include "platform/Disk.h"
#include "platform/DosError.h"
#include "records/RecordFile.h"

namespace zpa::terminal {

namespace {

// Copied in this order, which is also the order in the closing report.
constexpr std::array<std::string_view, 4> TEMPLATES = {"START.ZPA", "MEM.ZPA", "CONFIG.ZPA", "STANDARD.TAB"};
// Any of these names marks a directory as already in use. The entries must be in capitals, because
// isProgramFile compares them with the name in capitals.
constexpr std::array<std::string_view, 7> PROGRAM_FILES = {
    "START.ZPA", "MEM.ZPA", "CONFIG.ZPA", "DRUCKER.ZPA", "STANDARD.TAB", "NOTFALL.TXT", "ZPA.INI"};
constexpr std::array<std::string_view, 5> DATA_EXTENSIONS = {".ADR", ".ART", ".TBS", ".TXT", ".TAB"};

// Changes only a to z, whatever the locale; the bytes of an umlaut in UTF-8 stay as they are.
std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Messages show the absolute path, so that "." or "../x" is unambiguous. If it cannot be worked
// out, the path appears as given.
std::string shown(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return "„" + (error ? path : absolute.lexically_normal()).string() + "“";
}

bool isProgramFile(const std::string& name) {
  const std::string big = upper(name);
  if (std::find(PROGRAM_FILES.begin(), PROGRAM_FILES.end(), big) != PROGRAM_FILES.end()) return true;
  const auto dot = big.rfind('.');
  // Only the last extension counts: "brief.txt" is a zPA file, "brief.txt.bak" is not. With dot >
  // 0 a hidden file named just ".txt" does not count either.
  return dot != std::string::npos && dot > 0 &&
         std::find(DATA_EXTENSIONS.begin(), DATA_EXTENSIONS.end(), big.substr(dot)) != DATA_EXTENSIONS.end();
}

// The standard file of a kind, created empty: the header " 2" and a blank standard record.
int createRecordFile(Disk& disk, RecordKind kind, const std::string& name, AddressLayout layout) {
  RecordFile file(disk);
  int error = file.open(kind, name);
  file.setLayout(layout);
  if (error == dos::OK) error = file.create();
  // Closed on every path, even after a failed open or create. The earlier error is the one
  // returned; the result of close counts only when all went well before.
  const int closed = file.close();
  return error != dos::OK ? error : closed;
}

}  // namespace

std::string dataDirectory(bool directoryGiven, const std::string& directory, const char* zpaDir) {
  if (directoryGiven) return directory;
  if (zpaDir != nullptr && *zpaDir != '\0') return zpaDir;
  return ".";
}

std::optional<std::filesystem::path> shareDirectory() {
  std::vector<std::filesystem::path> candidates;
  std::error_code error;
  // The link gives the program's real place: /usr/bin/zpaprg leads to /usr/share/zpa. If it cannot
  // be read, this candidate is left out.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) candidates.push_back(program.parent_path().parent_path() / "share" / "zpa");
#ifdef ZPA_BUILD_SHARE_DIR
  candidates.emplace_back(ZPA_BUILD_SHARE_DIR);
#endif
  // The installed copy is tried before the build tree's. MEM.ZPA alone identifies the directory;
  // initDataDirectory checks for the other templates itself.
  for (const auto& candidate : candidates) {
    if (std::filesystem::is_regular_file(candidate / "MEM.ZPA", error)) return candidate;
  }
  return std::nullopt;
}

int initDataDirectory(const std::filesystem::path& directory,
                      const std::optional<std::filesystem::path>& share, std::ostream& out,
                      std::ostream& err) {
  if (!share) {
    err << "zpaprg: die Vorlagen (START.ZPA, MEM.ZPA, CONFIG.ZPA, STANDARD.TAB) sind nicht zu finden; "
           "ist zPA installiert?\n";
    return 1;
  }
  // All templates are checked before the target is touched, so an incomplete set leaves no
  // half-made directory behind.
  for (const std::string_view name : TEMPLATES) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(*share / name, error)) {
      err << "zpaprg: die Vorlage " << name << " fehlt in " << shown(*share) << "\n";
      return 1;
    }
  }
  std::error_code error;
  if (std::filesystem::exists(directory, error)) {
    if (!std::filesystem::is_directory(directory, error)) {
      err << "zpaprg: " << shown(directory) << " ist kein Verzeichnis\n";
      return 1;
    }
    std::vector<std::string> found;
    // If the directory cannot be opened, the iterator starts at its end and the loop does not run;
    // the check of error below then reports it. Without that check an unreadable directory would
    // pass as empty.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
      const std::string name = entry.path().filename().string();
      if (isProgramFile(name)) found.push_back(name);
    }
    if (error) {
      err << "zpaprg: " << shown(directory) << " kann nicht gelesen werden: " << error.message() << "\n";
      return 1;
    }
    if (!found.empty()) {
      // The order of directory entries is unspecified; sorting makes the message the same each
      // time.
      std::sort(found.begin(), found.end());
      std::string list;
      for (const auto& name : found) list += (list.empty() ? "" : ", ") + name;
      err << "zpaprg: " << shown(directory) << " enthält schon zPA-Dateien (" << list
          << "); es bleibt, wie es ist\n";
      return 1;
    }
  }
  // Must be asked before create_directories, since undo removes the directory only if this run
  // made it.
  const bool existed = std::filesystem::exists(directory, error);
  std::filesystem::create_directories(directory, error);
  if (error) {
    err << "zpaprg: " << shown(directory) << " kann nicht angelegt werden: " << error.message() << "\n";
    return 1;
  }

  std::vector<std::string> made;
  // made is captured by reference, so undo sees the names added later. A listed file that does not
  // exist does no harm, as remove does not treat that as an error.
  auto undo = [&directory, &made, existed] {
    std::error_code ignored;
    for (const auto& name : made) std::filesystem::remove(directory / name, ignored);
    if (!existed) std::filesystem::remove(directory, ignored);  // only when still empty
  };
  for (const std::string_view name : TEMPLATES) {
    // Without options copy_file reports an existing target as an error and does not overwrite it.
    std::filesystem::copy_file(*share / name, directory / name, error);
    if (error) {
      err << "zpaprg: " << name << " kann nicht nach " << shown(directory)
          << " kopiert werden: " << error.message() << "\n";
      undo();
      return 1;
    }
    made.emplace_back(name);
  }
  Disk disk(directory);
  Configuration configuration;
  if (int code = loadConfiguration(disk, configuration); code != dos::OK) {
    err << "zpaprg: die Vorlage CONFIG.ZPA ist unlesbar (DOS-Fehler " << code << ")\n";
    undo();
    return 1;
  }
  const std::array<std::pair<RecordKind, std::string>, 3> standardFiles = {{
      {RecordKind::ADDRESS, configuration.standardAddressFile},
      {RecordKind::ARTICLE, configuration.standardArticleFile},
      {RecordKind::TEXT_BLOCK, configuration.standardTextBlockFile},
  }};
  // The standard address file is made in the layout the new settings file chooses.
  Settings newUser;
  newUser.read(Settings::newUserFile());
  for (const auto& [kind, name] : standardFiles) {
    // An unusable name in CONFIG.ZPA is skipped, not treated as a failure. If two kinds share one
    // name, the second finds the file already there and leaves it.
    if (!Disk::validName(name) || disk.exists(name) == dos::OK) continue;
    if (int code = createRecordFile(disk, kind, name, newAddressLayout(newUser.postcodeDigits()));
        code != dos::OK) {
      err << "zpaprg: " << name << " kann nicht angelegt werden (DOS-Fehler " << code << ")\n";
      // Noted although it failed, because the attempt may have left a partial file that undo has
      // to remove.
      made.push_back(name);
      undo();
      return 1;
    }
    made.push_back(name);
  }
  // A new directory is a new user: the comforts on, and the virtual printer
  // described. A copied DOS directory has neither and keeps the DOS ways.
  std::string newFile;
  // newFile comes back with the name of the file concerned, for the message.
  if (int code = writeNewUserFiles(disk, newFile); code != dos::OK) {
    err << "zpaprg: " << newFile << " kann nicht angelegt werden (DOS-Fehler " << code << ")\n";
    made.emplace_back(SETTINGS_FILE);  // the first may be made when the second fails
    made.emplace_back("DRUCKER.ZPA");
    undo();
    return 1;
  }
  made.emplace_back(SETTINGS_FILE);
  made.emplace_back("DRUCKER.ZPA");
  std::string list;
  for (const auto& name : made) list += (list.empty() ? "" : ", ") + name;
  out << "Neues Datenverzeichnis " << shown(directory) << ": " << list << ".\n"
      << "Starten mit: zpaprg --dir " << directory.string() << "\n";
  return 0;
}

// The tests run from the general to the particular. Only when the failure names a file and the
// directory exists does the error code choose the wording.
std::string startFailureLine(const StartFailure& failure, const std::filesystem::path& directory) {
  const std::string where = shown(directory);
  std::error_code error;
  if (failure.error == StartFailure::NOT_NAMED) {
    return "zpaprg: das Programm kann im Datenverzeichnis " + where + " nicht starten";
  }
  if (failure.fileName.empty()) {
    return "zpaprg: der Speicher für die Bildschirmseiten ist nicht vorbereitet (Interruptvektor 0x60)";
  }
  // Asked before the error code is read: in a missing directory every file is missing, and naming
  // one of them would hide the real cause.
  if (!std::filesystem::is_directory(directory, error)) {
    return "zpaprg: das Datenverzeichnis " + where + " gibt es nicht; „zpaprg --init " + directory.string() +
           "“ legt es an";
  }
  const std::string& name = failure.fileName;
  // For this name the trouble is writing, not reading, so the line is the same for every error
  // code.
  if (name == "TEST") {
    return "zpaprg: in das Datenverzeichnis " + where +
           " kann nicht geschrieben werden (die Datei TEST lässt sich nicht anlegen)";
  }
  switch (failure.error) {
    case dos::FILE_NOT_FOUND:
    case dos::PATH_NOT_FOUND:
      return "zpaprg: " + name + " fehlt im Datenverzeichnis " + where +
             "; „zpaprg --init VERZEICHNIS“ legt ein neues an";
    case dos::PATH_ACCESS_ERROR:
      return "zpaprg: " + name + " im Datenverzeichnis " + where + " darf nicht gelesen werden";
    case dos::NOT_A_FILE:
      return "zpaprg: " + name + " im Datenverzeichnis " + where +
             " ist keine gewöhnliche Datei (ein Verzeichnis, Gerät, eine Pipe oder ein Verweis nach außen)";
    case dos::BAD_FILE_MODE:
    case dos::INPUT_PAST_END:
      // Running out of data in CONFIG.ZPA means too few entries, which the user can mend; for
      // other files the line speaks only of damage.
      if (name == "CONFIG.ZPA") {
        return "zpaprg: CONFIG.ZPA im Datenverzeichnis " + where + " hat weniger als sechs Einträge";
      }
      return "zpaprg: " + name + " im Datenverzeichnis " + where + " ist beschädigt oder zu kurz";
    default:
      return "zpaprg: " + name + " im Datenverzeichnis " + where + " ist nicht lesbar (DOS-Fehler " +
             std::to_string(failure.error) + ")";
  }
}

}  // namespace zpa::terminal
