#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "HardwareAccess.h"

namespace zpa::velutil {

// A laptop described by a machine file, one statement a line, '#' starts a comment:
//   model N              the ROM identification of model-table entry N stands at FE00:0000
//   mem SEG:OFF BYTES... bytes (two hex digits each) or one "quoted string" at that address
//   port P V             port P (decimal) holds V (decimal or 0x hex)
//   videomode M          the mode the video BIOS reports (3 when not given)
// Unset memory reads 0, an unset port 0xFF. Ports keep what is written; save() puts the
// written values back into the file and leaves every other line as it was.
class SimulatedMachine : public HardwareAccess {
 public:
  // On failure error holds a one-line description and nothing is returned.
  static std::optional<SimulatedMachine> parse(std::string_view text, std::string& error);
  static std::optional<SimulatedMachine> load(const std::string& path, std::string& error);

  std::uint8_t readMemory(std::uint16_t segment, std::uint16_t offset) override;
  std::uint8_t readPort(std::uint16_t port) override;
  void writePort(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t videoMode() override { return videoMode_; }
  void setCursorShape(std::uint8_t, std::uint8_t) override {}

  // The file's text with every written port at its new value.
  std::string updatedText() const;
  // Replaces the file it was loaded from through a new file beside it, only when a port was
  // written. False with error set when that failed; the old file is then untouched.
  bool save(std::string& error) const;

 private:
  // Where the value of a "port" statement stands, so that it can be replaced in place.
  struct PortStatement {
    std::size_t line;
    std::size_t valueBegin;
    std::size_t valueEnd;
    bool hex;
    std::uint16_t port;
  };

  SimulatedMachine() = default;
  std::optional<std::string> parseLine(std::size_t index);

  std::string path_;
  std::vector<std::string> lines_;
  bool endsWithNewline_ = false;
  std::map<std::uint32_t, std::uint8_t> memory_;  // by linear address, segment * 16 + offset
  std::map<std::uint16_t, std::uint8_t> ports_;
  std::set<std::uint16_t> written_;
  std::vector<PortStatement> portStatements_;
  std::uint8_t videoMode_ = 3;
};

}  // namespace zpa::velutil
