#pragma once

#include <ostream>

#include "HardwareAccess.h"

namespace zpa::velutil {

// Passes every operation on and writes each write as a line to the trace: "out P V" for a
// port, "cursor START END" for the cursor shape, numbers in decimal.
class TracingHardware : public HardwareAccess {
 public:
  TracingHardware(HardwareAccess& inner, std::ostream& trace) : inner_(inner), trace_(trace) {}

  std::uint8_t readMemory(std::uint16_t segment, std::uint16_t offset) override {
    return inner_.readMemory(segment, offset);
  }
  std::uint8_t readPort(std::uint16_t port) override { return inner_.readPort(port); }
  void writePort(std::uint16_t port, std::uint8_t value) override {
    trace_ << "out " << port << ' ' << static_cast<unsigned>(value) << '\n' << std::flush;
    inner_.writePort(port, value);
  }
  std::uint8_t videoMode() override { return inner_.videoMode(); }
  void setCursorShape(std::uint8_t startLine, std::uint8_t endLine) override {
    trace_ << "cursor " << static_cast<unsigned>(startLine) << ' ' << static_cast<unsigned>(endLine) << '\n'
           << std::flush;
    inner_.setCursorShape(startLine, endLine);
  }

 private:
  HardwareAccess& inner_;
  std::ostream& trace_;
};

}  // namespace zpa::velutil
