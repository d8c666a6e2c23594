#pragma once
// The user's settings in ZPA.INI in the data directory: plain "key = value"
// lines, each switching on one comfort the DOS program did not have. Without
// the file, or with a key left out, the program behaves as it always did.

#include <string>
#include <string_view>
#include <vector>

#include "platform/Disk.h"

namespace zpa {

inline constexpr std::string_view SETTINGS_FILE = "ZPA.INI";

class Settings {
 public:
  // The first printable key in a field that shows a value replaces the value.
  bool replaceOnType() const { return replaceOnType_; }
  // Esc or 0 in the main menu, and leaving a changed text, ask first.
  bool askBeforeEnding() const { return askBeforeEnding_; }
  // The word over the prices of the article window: "DM", or what the file says.
  const std::string& currency() const { return currency_; }
  // Article lines and the calculator's results in the text write 12,50.
  bool decimalComma() const { return decimalComma_; }
  // Digits of the postcode in new address files: 4 as under DOS, or 5.
  int postcodeDigits() const { return postcodeDigits_; }
  // A number written as a picture ("12.50") as the text is to show it: with
  // the decimal comma its point becomes a comma.
  std::string decimalText(std::string picture) const;

  // Takes the settings from the text of a settings file. Returns one line of
  // German for each key it does not know and each value it cannot use; those
  // lines change nothing.
  std::vector<std::string> read(std::string_view text);
  // Reads SETTINGS_FILE from the data directory; a missing file is no
  // problem. Returns what read() says, or that the file cannot be read.
  std::vector<std::string> load(Disk& disk);

  // A settings file with every key switched on, each with a comment line:
  // what a new data directory starts with.
  static std::string newUserFile();

 private:
  friend struct SettingsKeys;
  bool replaceOnType_ = false;
  bool askBeforeEnding_ = false;
  std::string currency_ = "DM";
  bool decimalComma_ = false;
  int postcodeDigits_ = 4;
};

}  // namespace zpa
