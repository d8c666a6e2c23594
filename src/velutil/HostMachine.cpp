#include "HostMachine.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace zpa::velutil {
namespace {

constexpr off_t linearAddress(std::uint16_t segment, std::uint16_t offset) {
  return static_cast<off_t>(segment) * 16 + offset;
}

}  // namespace

std::uint8_t videoModeForTerminal(const char* term) {
  if (term == nullptr) return 7;
  const std::string_view name = term;
  if (name.empty() || name == "dumb" || name == "unknown") return 7;
  if (name.find("color") != std::string_view::npos || name.find("colour") != std::string_view::npos) return 3;
  // The DEC terminals and the explicit monochrome variants (xterm-mono, foo-m) have no colours.
  if (name.starts_with("vt") || name.ends_with("-mono") || name.ends_with("-m")) return 7;
  return 3;
}

HostMachine::HostMachine(std::ostream& terminal, bool isTerminal, const char* term)
    // Output to a file or a pipe has no screen to judge; it counts as the colour mode.
    : terminal_(terminal), isTerminal_(isTerminal), videoMode_(isTerminal ? videoModeForTerminal(term) : 3) {
  memory_ = ::open("/dev/mem", O_RDONLY | O_CLOEXEC);
  ports_ = ::open("/dev/port", O_RDWR | O_CLOEXEC);
  // Opening /dev/mem may work where reading the BIOS area is still refused.
  std::uint8_t probe = 0;
  if (memory_ >= 0 && ::pread(memory_, &probe, 1, linearAddress(0xFE00, 0)) != 1) {
    ::close(memory_);
    memory_ = -1;
  }
  if (!devicesOpen()) {
    if (memory_ >= 0) ::close(memory_);
    if (ports_ >= 0) ::close(ports_);
    memory_ = ports_ = -1;
  }
}

HostMachine::~HostMachine() {
  if (memory_ >= 0) ::close(memory_);
  if (ports_ >= 0) ::close(ports_);
}

std::uint8_t HostMachine::readMemory(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t byte = 0;
  if (!devicesOpen() || ::pread(memory_, &byte, 1, linearAddress(segment, offset)) != 1) return 0;
  return byte;
}

std::uint8_t HostMachine::readPort(std::uint16_t port) {
  std::uint8_t byte = 0xFF;
  if (!devicesOpen() || ::pread(ports_, &byte, 1, port) != 1) return 0xFF;
  return byte;
}

void HostMachine::writePort(std::uint16_t port, std::uint8_t value) {
  if (!devicesOpen()) return;
  // The hardware gives no answer to a failed write, nor does this layer.
  [[maybe_unused]] const ssize_t written = ::pwrite(ports_, &value, 1, port);
}

void HostMachine::setCursorShape(std::uint8_t startLine, std::uint8_t endLine) {
  if (!isTerminal_) return;
  // Two scan lines or fewer at the foot of the cell is an underline, anything taller a block.
  const bool underline = endLine >= startLine && endLine - startLine <= 1;
  terminal_ << (underline ? "\x1b[4 q" : "\x1b[2 q") << std::flush;
}

}  // namespace zpa::velutil
