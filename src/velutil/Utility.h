#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

#include "HardwareAccess.h"

namespace zpa::velutil {

// 0 in every field means "not asked for".
struct UtilitySettings {
  std::uint8_t clockSetting = 0;         // 1 low, 2 high, 3 toggle
  std::uint8_t monitorSetting = 0;       // 1 internal, 2 external
  std::uint8_t characterSetSetting = 0;  // 1 thin lines, 2 wide lines
  std::uint8_t modemSetting = 0;         // 1 active, 2 inactive
  std::uint8_t cursorSetting = 0;        // 1 underline, 2 block
};

enum class BitChange { SET, CLEAR, INVERT };

// One run of the laptop utility: recognise the model, take the letters of the command line,
// apply them and describe the machine. Output is UTF-8, one '\n' per line.
class Utility {
 public:
  Utility(HardwareAccess& hardware, std::ostream& out) : hardware_(hardware), out_(out) {}

  void run(std::span<const std::string_view> parameters);

  int detectModel();
  // False when the program is to end here (a refused letter or a conflict was reported).
  bool parseCommandLine(std::span<const std::string_view> parameters);
  void printUsage();
  void reportConflict(std::string_view group);

  void applyClock();
  void applyCharacterSet();
  void applyMonitor();
  void applyCursor();
  void applyModem();
  void showInformation();

  int modelIndex() const { return modelIndex_; }
  void setModelIndex(int modelIndex) { modelIndex_ = modelIndex; }
  const UtilitySettings& settings() const { return settings_; }
  UtilitySettings& settings() { return settings_; }

 private:
  enum class Outcome { ACCEPTED, INVALID, CONFLICT };
  Outcome takeLetter(char32_t letter);
  bool letterValid(char letter) const;
  void changeGuardedRegister(std::uint16_t unlockPort, std::uint16_t port, std::uint8_t mask,
                             BitChange change);
  void writeLine(std::string_view text);
  void writePair(std::string_view first, std::string_view second);
  void writeRomBytes(std::string_view label, std::uint16_t segment, std::uint16_t offset, int count);

  HardwareAccess& hardware_;
  std::ostream& out_;
  int modelIndex_ = 8;
  UtilitySettings settings_;
};

}  // namespace zpa::velutil
