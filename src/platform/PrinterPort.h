#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Host.h"

namespace zpa {

// The parallel printer: a status port to read and "LPT1:" to write to.
class PrinterPort {
 public:
  explicit PrinterPort(Host& host) : host_(host) {}
  int status(int port) { return host_.printerStatus(port); }
  // jobName names the printout for a print queue: its text file, or empty.
  [[nodiscard]] int open(PrinterJob job, std::string_view jobName = {}) {
    return host_.openPrinter(job, jobName);
  }
  // 0 or a DOS error code (the printout could not be handed over).
  [[nodiscard]] int close() { return host_.closePrinter(); }
  // Where the printout just closed went, in words (see Host::printoutDelivered); often empty.
  std::string delivered(int width) { return host_.printoutDelivered(width); }
  // 0 or a DOS error code.
  [[nodiscard]] int write(std::string_view bytes) {
    return host_.writePrinter({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }

 private:
  Host& host_;
};

}  // namespace zpa
