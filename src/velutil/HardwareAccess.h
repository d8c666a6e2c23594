#pragma once

#include <cstdint>

namespace zpa::velutil {

// What the utility needs of the laptop: ROM bytes, I/O ports and two video BIOS functions.
// None of the operations reports an error; the hardware gives no answer to that.
class HardwareAccess {
 public:
  virtual ~HardwareAccess() = default;

  virtual std::uint8_t readMemory(std::uint16_t segment, std::uint16_t offset) = 0;
  virtual std::uint8_t readPort(std::uint16_t port) = 0;
  virtual void writePort(std::uint16_t port, std::uint8_t value) = 0;
  // Interrupt 10h function 0Fh: the current video mode (3 colour text, 7 monochrome text).
  virtual std::uint8_t videoMode() = 0;
  // Interrupt 10h function 01h: first and last scan line of the cursor.
  virtual void setCursorShape(std::uint8_t startLine, std::uint8_t endLine) = 0;

 protected:
  HardwareAccess() = default;
  HardwareAccess(const HardwareAccess&) = default;
  HardwareAccess& operator=(const HardwareAccess&) = default;
};

}  // namespace zpa::velutil
