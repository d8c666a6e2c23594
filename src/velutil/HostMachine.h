#pragma once

#include <ostream>
#include <string_view>

#include "HardwareAccess.h"

namespace zpa::velutil {

// This computer: ROM bytes from /dev/mem, ports from /dev/port. Without both devices (not
// root, or a kernel that refuses) memory reads 0 and ports 0xFF, so no model is recognised
// and nothing is written. The cursor shape becomes the terminal's cursor style.
class HostMachine : public HardwareAccess {
 public:
  // terminal is where the cursor-style control goes when it is a terminal; term is $TERM
  // (nullptr when unset) and decides there between colour mode 3 and monochrome mode 7.
  // Output that is no terminal always reports mode 3.
  HostMachine(std::ostream& terminal, bool isTerminal, const char* term);
  HostMachine(const HostMachine&) = delete;
  HostMachine& operator=(const HostMachine&) = delete;
  ~HostMachine() override;

  std::uint8_t readMemory(std::uint16_t segment, std::uint16_t offset) override;
  std::uint8_t readPort(std::uint16_t port) override;
  void writePort(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t videoMode() override { return videoMode_; }
  void setCursorShape(std::uint8_t startLine, std::uint8_t endLine) override;

  bool devicesOpen() const { return memory_ >= 0 && ports_ >= 0; }

 private:
  std::ostream& terminal_;
  bool isTerminal_;
  std::uint8_t videoMode_;
  int memory_ = -1;
  int ports_ = -1;
};

// 7 for a terminal without colours, 3 otherwise; judged from $TERM alone.
std::uint8_t videoModeForTerminal(const char* term);

}  // namespace zpa::velutil
