#include "config/ConfigurationProgram.h"

#include <cmath>
#include <string_view>

#include "base/Messages.h"
#include "codepage/Cp437.h"
#include "dialog/MaskDefinitions.h"
#include "platform/DosError.h"

namespace zpa {

namespace {

constexpr int VAT_FIELD = 4;
constexpr int BEEP_FIELD = 5;
constexpr int ATTRIBUTE_FIELD = 6;
constexpr int LEGEND_ROW = 25;

// Field, extension and the message for a missing file, in the order they are checked.
struct StandardFile {
  int field;
  std::string_view extension;
  std::string_view missing;  // UTF-8
};
constexpr std::array<StandardFile, 3> STANDARD_FILES = {{
    {1, ".ADR", "Diese Adressendatei ist nicht auf der Diskette!"},
    {2, ".ART", "Diese Artikeldatei ist nicht auf der Diskette!"},
    {3, ".TBS", "Diese Textbaustein-Datei ist nicht auf der Diskette!"},
}};

struct ScreenText {
  int row;
  int column;
  std::string_view text;  // UTF-8
  int foreground;
  int background;
};
// Each attribute name stands in the colours it selects for the message line.
constexpr std::array<ScreenText, 24> SCREEN_TEXTS = {{
    {1, 1, "Konfigurationsprogramm für zPA", 7, 0},
    {2, 1, "────────────────────────────────", 7, 0},
    {4, 1, "Name der STANDARD - Adressendatei", 7, 0},
    {4, 46, ".ADR", 7, 0},
    {5, 1, "Name der STANDARD - Artikeldatei", 7, 0},
    {5, 46, ".ART", 7, 0},
    {6, 1, "Name der STANDARD - TBS-Datei", 7, 0},
    {6, 46, ".TBS", 7, 0},
    {7, 1, "Prozentsatz der Mehrwertsteuer", 7, 0},
    {7, 41, "%", 7, 0},
    {8, 1, "Meldungen mit BEEP (j/n)", 7, 0},
    {9, 1, "Bildschirmattribut bei Meldungen", 7, 0},
    {11, 1, "Bildschirm-Attribute: 1 normal", 7, 0},
    {11, 43, "3", 7, 0},
    {11, 45, "intensiv", 15, 0},
    {11, 61, "5", 7, 0},
    {11, 63, "invers", 0, 7},
    {12, 23, "2", 7, 0},
    {12, 25, "unterstrichen", 1, 0},
    {12, 43, "4", 7, 0},
    {12, 45, "blinkend", 23, 0},
    {12, 61, "6", 7, 0},
    {12, 63, "invers+blinkend", 16, 7},
    {25, 1, " ESC ", 0, 7},
}};

void writeAt(Console& console, int row, int column, std::string_view cp437Text) {
  console.locate(row, column);
  console.print(cp437Text);
}

const FieldDescriptor& field(const Mask& mask, int n) {
  return mask.descriptors[static_cast<std::size_t>(n)];
}

const std::string& value(const Mask& mask, int n) {
  return mask.maskValue[static_cast<std::size_t>(n)];
}

// The part of a file name before its first point; the whole name without one.
std::string baseName(const std::string& fileName) {
  return fileName.substr(0, fileName.find('.'));
}

// The rate as a whole percent, right-aligned in the two positions of its field;
// blank when it does not fit, so that no other rate is shown in its place.
std::string percentText(double vatRate) {
  const double percent = vatRate * 100;
  if (!(percent > -9.5 && percent < 99.5)) return "";
  const std::string digits = std::to_string(std::lround(percent));
  return std::string(2 - digits.size(), ' ') + digits;
}

// One digit; blank for a value that has none.
std::string attributeText(int attribute) {
  if (attribute < 0 || attribute > 9) return "";
  return std::string(1, static_cast<char>('0' + attribute));
}

}  // namespace

void ConfigurationProgram::runConfigurationProgram() {
  drawScreen();
  mask_.readMask(masks::CONFIGURATION_FORM);
  readConfigurationFile();
  showValues();
  mask_.editMask();
  for (;;) {
    switch (mask_.result) {
      case MASK_FUNCTION_KEY:
        mask_.resumeMask();
        continue;
      case MASK_DONE:
      case MASK_PAGE_DOWN:
      case MASK_PAGE_UP:
        if (!standardFilesExist() || !saveSettings()) {
          mask_.resumeMask();
          continue;
        }
        pc_.console.color(7, 0);
        writeAt(pc_.console, LEGEND_ROW, 1, std::string(79, ' '));
        messages_.setFreeText(cp437("Diese Angaben sind nun gespeichert."));
        messages_.showMessage(msg::FREE_TEXT);
        returnToMainMenu();
        return;
      default:  // MASK_ESCAPE
        showValues();
        messages_.setFreeText(cp437("Keine Änderungen."));
        messages_.showMessage(msg::FREE_TEXT);
        returnToMainMenu();
        return;
    }
  }
}

void ConfigurationProgram::drawScreen() {
  Console& console = pc_.console;
  console.color(7, 0);
  console.clearScreen();
  for (const ScreenText& text : SCREEN_TEXTS) {
    console.color(text.foreground, text.background);
    writeAt(console, text.row, text.column, cp437(text.text));
  }
  console.color(7, 0);
  writeAt(console, LEGEND_ROW, 7, cp437("Konfiguration ohne Änderungen beenden"));
  const std::string rule(78, static_cast<char>(205));
  writeAt(console, 20, 1, cp437("╔") + rule + cp437("╗"));
  writeAt(console, 21, 1, cp437("║ Meldung:"));
  writeAt(console, 21, 80, cp437("║"));
  writeAt(console, 22, 1, cp437("╚") + rule + cp437("╝"));
}

// The rate, beep flag and attribute of the file are in force from here on; the
// names stay work copies until the settings are saved. A file that cannot be
// read is reported, and the form starts from the settings in force.
void ConfigurationProgram::readConfigurationFile() {
  Configuration stored = configuration_;
  if (const int code = loadConfiguration(pc_.disk, stored); code != dos::OK) {
    errors_.errorHandler(code, Region::OTHER);
  }
  configuration_.vatRate = stored.vatRate;
  configuration_.beepOnMessage = stored.beepOnMessage;
  configuration_.messageAttribute = stored.messageAttribute;
  baseNames_ = {baseName(stored.standardAddressFile), baseName(stored.standardArticleFile),
                baseName(stored.standardTextBlockFile)};
}

void ConfigurationProgram::showValues() {
  Console& console = pc_.console;
  console.color(7, 0);
  const auto show = [&](int n, const std::string& text) {
    const FieldDescriptor& f = field(mask_, n);
    writeAt(console, f.row, f.column, std::string(static_cast<std::size_t>(f.length), ' '));
    // A name longer than its field must not run into the extension beside it.
    writeAt(console, f.row, f.column, text.substr(0, static_cast<std::size_t>(f.length)));
  };
  for (const StandardFile& file : STANDARD_FILES) {
    show(file.field, baseNames_[static_cast<std::size_t>(file.field - 1)]);
  }
  show(VAT_FIELD, percentText(configuration_.vatRate));
  show(BEEP_FIELD, configuration_.beepOnMessage != 0 ? "j" : "n");
  show(ATTRIBUTE_FIELD, attributeText(configuration_.messageAttribute));
}

// fileExists reports a missing file itself (message 30); the message naming the
// kind of file replaces that at once.
bool ConfigurationProgram::standardFilesExist() {
  for (const StandardFile& file : STANDARD_FILES) {
    if (files_.fileExists(value(mask_, file.field) + std::string(file.extension))) continue;
    messages_.setFreeText(cp437(file.missing));
    messages_.showMessage(msg::FREE_TEXT);
    mask_.currentField = file.field;
    return false;
  }
  return true;
}

Configuration ConfigurationProgram::formSettings() const {
  Configuration settings;
  settings.messageAttribute = static_cast<std::int16_t>(numberValue(value(mask_, ATTRIBUTE_FIELD)));
  const std::string& beep = value(mask_, BEEP_FIELD);
  settings.beepOnMessage = beep == "j" || beep == "J" ? 1 : 0;
  // The percent moved two decimal places rather than divided by 100: 7 / 100 is
  // not the double nearest 0.07 and would be written as .07000000000000001.
  settings.vatRate = numberValue(value(mask_, VAT_FIELD) + "E-2");
  settings.standardAddressFile = value(mask_, 1) + ".ADR";
  settings.standardArticleFile = value(mask_, 2) + ".ART";
  settings.standardTextBlockFile = value(mask_, 3) + ".TBS";
  return settings;
}

// The settings come into force only once CONFIG.ZPA holds them, so that what
// the program uses and what the next start reads never differ. A failed save
// leaves the old file in place and is reported by its error message.
bool ConfigurationProgram::saveSettings() {
  const Configuration settings = formSettings();
  if (const int code = saveConfiguration(pc_.disk, settings); code != dos::OK) {
    errors_.errorHandler(code, Region::OTHER);
    return false;
  }
  configuration_ = settings;
  return true;
}

void ConfigurationProgram::returnToMainMenu() {
  pc_.console.color(7, 0);
  writeAt(pc_.console, LEGEND_ROW, 1, cp437(" . . .  mit beliebiger Taste zur Hauptauswahl zurück  . . ."));
  pc_.keyboard.wait();
}

}  // namespace zpa
