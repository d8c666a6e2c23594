/*
 * Turns the text of a settings file into the fields of a Settings object and collects a German
 * message for what it has to skip. load checks presence and size, fetches the bytes and hands them
 * to read, which runs the ini parser over them. For each entry the parser calls back a handler,
 * which passes the pair to SettingsKeys::take, the place where keys are matched and fields set. A
 * refused entry leaves its field as it was, so defaults or earlier values survive.
 */
#include "base/Settings.h"

#include <ini.h>

#include <algorithm>

#include "platform/DosError.h"

namespace zpa {

namespace {

// A settings file is a few lines; more than this is no settings file.
constexpr long MAX_FILE = 64L * 1024;
constexpr std::size_t MAX_CURRENCY = 3;  // the heading has room for three letters

// Only ASCII letters change; the bytes of umlauts pass through, whatever the locale.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The parser's callback is a plain function pointer and cannot capture, so both targets travel
// through its user pointer in this struct.
struct Reading {
  Settings* settings;
  std::vector<std::string>* problems;
};

}  // namespace

// The keys, each with the line --init writes for it; the comment says in a
// few words what the key does.
struct SettingsKeys {
  // Returns false and leaves out untouched for any word but ja and nein, in either case of
  // letters.
  static bool yesNo(const std::string& value, bool& out) {
    const std::string v = lower(value);
    if (v == "ja") {
      out = true;
    } else if (v == "nein") {
      out = false;
    } else {
      return false;
    }
    return true;
  }

  // The result tells whether the key is known, not whether the value was usable: a bad value
  // returns true with problem filled. False makes the caller report an unknown entry instead. When
  // a key occurs twice, the later usable value wins.
  static bool take(Settings& s, const std::string& key, const std::string& value, std::string& problem) {
    const std::string name = lower(key);
    const auto yesNoKey = [&](bool& out) {
      if (!yesNo(value, out)) problem = "„" + key + " = " + value + "“: erlaubt sind ja und nein";
      return true;
    };
    if (name == "eingabe_ersetzen") return yesNoKey(s.replaceOnType_);
    if (name == "beenden_fragen") return yesNoKey(s.askBeforeEnding_);
    if (name == "dezimalkomma") return yesNoKey(s.decimalComma_);
    if (name == "waehrung") {
      // Blanks, control characters and every byte of an umlaut fail this test, so the size check
      // below counts one byte per character.
      const bool printable =
          std::all_of(value.begin(), value.end(), [](char c) { return c > ' ' && c < 127; });
      if (value.empty() || value.size() > MAX_CURRENCY || !printable) {
        problem = "„" + key + " = " + value + "“: erlaubt sind ein bis drei Zeichen ohne Umlaute, etwa EUR";
      } else {
        s.currency_ = value;
      }
      return true;
    }
    if (name == "postleitzahl") {
      if (value == "4" || value == "5") {
        s.postcodeDigits_ = value[0] - '0';
      } else {
        problem = "„" + key + " = " + value + "“: erlaubt sind 4 und 5";
      }
      return true;
    }
    return false;
  }
};

std::string Settings::decimalText(std::string picture) const {
  if (decimalComma_) std::replace(picture.begin(), picture.end(), '.', ',');
  return picture;
}

std::vector<std::string> Settings::read(std::string_view text) {
  std::vector<std::string> problems;
  Reading reading{this, &problems};
  const auto handler = [](void* user, const char* section, const char* name, const char* value) -> int {
    auto& r = *static_cast<Reading*>(user);
    // No key belongs to a section, so waehrung under [x] is reported as x.waehrung and not
    // applied.
    const std::string key = *section != '\0' ? std::string(section) + "." + name : std::string(name);
    std::string problem;
    if (*section != '\0' || !SettingsKeys::take(*r.settings, key, value, problem)) {
      problem = "unbekannter Eintrag „" + key + "“";
    }
    if (!problem.empty())
      r.problems->push_back(std::string(SETTINGS_FILE) + ": " + problem + " (übergangen)");
    // The parser treats 0 as a failed line, which would then be reported a second time as badly
    // formed.
    return 1;  // go on with the next line
  };
  // The reader stops at a zero byte; a file is text and has none.
  const std::string terminated(text.substr(0, text.find('\0')));
  // The result is the number of the first malformed line, 0 when there is none, or negative when
  // the parser itself failed; further malformed lines are not named.
  const int firstBadLine = ini_parse_string(terminated.c_str(), handler, &reading);
  if (firstBadLine > 0) {
    problems.push_back(std::string(SETTINGS_FILE) + ": Zeile " + std::to_string(firstBadLine) +
                       " hat nicht die Form „Name = Wert“ (übergangen)");
  }
  return problems;
}

std::vector<std::string> Settings::load(Disk& disk) {
  // Only a missing file ends quietly here; with any other result the open below is tried and its
  // error reported.
  if (disk.exists(SETTINGS_FILE) == dos::FILE_NOT_FOUND) return {};
  int handle = 0;
  int error = disk.open(SETTINGS_FILE, OpenMode::INPUT, handle);
  std::string text;
  if (error == dos::OK) {
    const long length = disk.length(handle);
    if (length > MAX_FILE) {
      static_cast<void>(disk.close(handle));  // read only: its closing has nothing to fail
      return {std::string(SETTINGS_FILE) + " ist zu groß für eine Einstellungsdatei (übergangen)"};
    }
    // A negative length is raised to 0 first, since as a size_t it would become a huge count.
    error = disk.readBytes(handle, static_cast<std::size_t>(std::max(0L, length)), text);
    static_cast<void>(disk.close(handle));  // read only: its closing has nothing to fail
  }
  if (error != dos::OK) {
    return {std::string(SETTINGS_FILE) + " ist nicht lesbar (DOS-Fehler " + std::to_string(error) +
            "; übergangen)"};
  }
  return read(text);
}

// The keys and values must stay ones that SettingsKeys::take accepts, or a new directory would
// start with messages. Each value differs from the field's default, such as EUR against DM.
std::string Settings::newUserFile() {
  return "# zPA: Einstellungen für dieses Datenverzeichnis. Ohne diese Datei verhält sich\n"
         "# zPA wie unter DOS; jede Zeile hier schaltet eine Erleichterung ein (man zpaprg).\n"
         "\n"
         "# Die erste Taste in einem Feld mit Inhalt ersetzt den Inhalt.\n"
         "eingabe_ersetzen = ja\n"
         "# Esc oder 0 im Hauptmenü und ein ungespeicherter Text fragen vor dem Ende.\n"
         "beenden_fragen = ja\n"
         "# Die Währung über den Preisen der Artikelauswahl.\n"
         "waehrung = EUR\n"
         "# Artikelzeilen und Rechenergebnisse mit Dezimalkomma: 12,50.\n"
         "dezimalkomma = ja\n"
         "# Neue Adressdateien mit fünfstelliger Postleitzahl (4: wie unter DOS).\n"
         "postleitzahl = 5\n";
}

}  // namespace zpa
