// The hardware side of a run: the five settings and the closing information block.
#include <string>

#include "Cp437.h"
#include "ModelTable.h"
#include "Utility.h"

namespace zpa::velutil {
namespace {

// Port addresses and bit positions for the settings below; clock, monitor and character set share
// register 228, so a change to one has to keep the bits of the other two.
constexpr std::uint16_t CLOCK_PORT = 224;  // model 2
constexpr std::uint16_t REGISTER_UNLOCK = 227;
constexpr std::uint16_t REGISTER_PORT = 228;  // clock bit 7, monitor bit 6, character set bit 5
constexpr std::uint16_t MODEM_UNLOCK = 229;
constexpr std::uint16_t MODEM_PORT = 230;  // bit 2 set = modem active
constexpr std::uint16_t CONTROLLER_COMMAND = 100;

constexpr std::uint8_t CLOCK_BIT = 0x80;
constexpr std::uint8_t MONITOR_BIT = 0x40;
constexpr std::uint8_t CHARACTER_SET_BIT = 0x20;
constexpr std::uint8_t MODEM_BIT = 0x04;

constexpr std::uint8_t COMMAND_CLOCK_LOW = 0xB1;
constexpr std::uint8_t COMMAND_CLOCK_HIGH = 0xB0;
constexpr std::uint8_t COMMAND_MONITOR_EXTERNAL = 0xB2;
constexpr std::uint8_t COMMAND_MONITOR_INTERNAL = 0xB3;

// Models 4, 5 and 7 take clock and monitor changes as one command byte on port 100 rather than as
// a register bit. Model 6 is not among them and gets neither change.
bool hasController(int model) {
  return model == 4 || model == 5 || model == 7;
}

// Only the bits in mask change: 0x20 with mask 0x40 gives 0x60 for SET, and INVERT on that result
// gives 0x20 again. The casts are needed because the operators work on int; the last return leaves
// the value as it is for a change outside the enumeration.
std::uint8_t changedBits(std::uint8_t value, std::uint8_t mask, BitChange change) {
  switch (change) {
    case BitChange::SET:
      return static_cast<std::uint8_t>(value | mask);
    case BitChange::CLEAR:
      return static_cast<std::uint8_t>(value & ~mask);
    case BitChange::INVERT:
      return static_cast<std::uint8_t>(value ^ mask);
  }
  return value;
}

}  // namespace

// The unlock byte goes out first, directly before the access to the register it belongs to, so
// each change sends its own.
void Utility::changeGuardedRegister(std::uint16_t unlockPort, std::uint16_t port, std::uint8_t mask,
                                    BitChange change) {
  hardware_.writePort(unlockPort, UNLOCK_BYTE);
  // The inner read is an argument, so it runs after the unlock and before the write.
  hardware_.writePort(port, changedBits(hardware_.readPort(port), mask, change));
}

// Setting 0 leaves the clock alone, 1 is low, 2 is high and any other value toggles. The message
// appears only for models with a way to change the clock: 2, 3, 4, 5 and 7.
void Utility::applyClock() {
  const std::uint8_t setting = settings_.clockSetting;
  if (setting == 0) return;
  // Low clock is the bit set, high clock the bit clear.
  const BitChange change = setting == 1   ? BitChange::SET
                           : setting == 2 ? BitChange::CLEAR
                                          : BitChange::INVERT;
  bool done = true;
  if (modelIndex_ == 2) {
    // Model 2 has its clock bit on a port of its own, changed without an unlock byte.
    hardware_.writePort(CLOCK_PORT, changedBits(hardware_.readPort(CLOCK_PORT), CLOCK_BIT, change));
  } else if (modelIndex_ == 3) {
    changeGuardedRegister(REGISTER_UNLOCK, REGISTER_PORT, CLOCK_BIT, change);
  } else if (hasController(modelIndex_)) {
    // The controller knows no toggle command and its clock cannot be read back, so a toggle
    // sends nothing; the request still counts as done.
    if (setting == 1) hardware_.writePort(CONTROLLER_COMMAND, COMMAND_CLOCK_LOW);
    if (setting == 2) hardware_.writePort(CONTROLLER_COMMAND, COMMAND_CLOCK_HIGH);
  } else {
    done = false;
  }
  if (done) writeLine("Taktfrequenz geändert");
}

// Only models 0 and 3 have this bit. Setting 1 sets it and any other nonzero value clears it.
void Utility::applyCharacterSet() {
  const std::uint8_t setting = settings_.characterSetSetting;
  if (setting == 0 || (modelIndex_ != 0 && modelIndex_ != 3)) return;
  changeGuardedRegister(REGISTER_UNLOCK, REGISTER_PORT, CHARACTER_SET_BIT,
                        setting == 1 ? BitChange::SET : BitChange::CLEAR);
}

void Utility::applyMonitor() {
  const std::uint8_t setting = settings_.monitorSetting;
  if (setting == 0) return;
  // Any nonzero setting other than 2 selects the internal monitor.
  const bool external = setting == 2;
  if (modelIndex_ == 0 || modelIndex_ == 3) {
    changeGuardedRegister(REGISTER_UNLOCK, REGISTER_PORT, MONITOR_BIT,
                          external ? BitChange::SET : BitChange::CLEAR);
  } else if (hasController(modelIndex_)) {
    hardware_.writePort(CONTROLLER_COMMAND, external ? COMMAND_MONITOR_EXTERNAL : COMMAND_MONITOR_INTERNAL);
  }
}

void Utility::applyCursor() {
  if (settings_.cursorSetting == 1) {
    if (hardware_.videoMode() == 7) {
      hardware_.setCursorShape(12, 13);
    } else {
      hardware_.setCursorShape(6, 7);
    }
  } else if (settings_.cursorSetting == 2) {
    hardware_.setCursorShape(0, 7);
  }
}

void Utility::applyModem() {
  const std::uint8_t setting = settings_.modemSetting;
  if (setting == 0 || modelIndex_ != 3) return;
  changeGuardedRegister(MODEM_UNLOCK, MODEM_PORT, MODEM_BIT,
                        setting == 1 ? BitChange::SET : BitChange::CLEAR);
}

// Reads count bytes starting at segment:offset and converts each from code page 437, so a byte
// above 0x7F still yields valid UTF-8. The cast keeps the offset within 16 bits.
void Utility::writeRomBytes(std::string_view label, std::uint16_t segment, std::uint16_t offset, int count) {
  std::string line(label);
  for (int i = 0; i < count; ++i) {
    appendCp437AsUtf8(line, hardware_.readMemory(segment, static_cast<std::uint16_t>(offset + i)));
  }
  writeLine(line);
}

void Utility::showInformation() {
  const int m = modelIndex_;
  writeLine("");
  writeLine("Informationen zu diesem VELORAN Computer:");
  std::string model = "Modell       : ";
  model += displayName(m);
  writeLine(model);
  // Models 1 and 2 have the version right behind the five identification bytes at offsets 0 to 4;
  // the others have it four bytes further on.
  writeRomBytes("BIOS Version : ", 0xFE00, m == 1 || m == 2 ? 0x0005 : 0x0009, 5);
  // F000:FFF5 is where a PC BIOS customarily keeps its date, eight characters such as MM/DD/YY.
  if (m != 1) writeRomBytes("BIOS Datum   : ", 0xF000, 0xFFF5, 8);
  if (m == 5 || m == 7) writeRomBytes("ZRM BIOS Version : ", 0xC000, 0x000D, 3);
  if (m == 3) {
    // Read directly: the modem register needs no unlock byte for reading.
    const bool active = (hardware_.readPort(MODEM_PORT) & MODEM_BIT) != 0;
    writeLine(active ? "Interner USA-Modem ist aktiv" : "Interner USA-Modem ist inaktiv");
  }
  writeLine("");
}

}  // namespace zpa::velutil
