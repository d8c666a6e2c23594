#pragma once
// The printer description from DRUCKER.ZPA: how to test that the printer is
// ready, and the eight control strings the text menu sends on request.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialog/ErrorHandler.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"

namespace zpa {

inline constexpr int PRINTER_CODE_COUNT = 8;

struct PrinterSetup {
  std::int16_t statusPort = 0;
  // Bits that must all be 1 in the status byte; 0 passes at once.
  std::int16_t readyMask = 0;
  // printerCodes[0] is control string 1.
  std::array<std::string, PRINTER_CODE_COUNT> printerCodes{};
};

// Owner of the PrinterSetup: reads it at start-up, tests the printer and sends
// the control strings.
class PrinterControl {
 public:
  PrinterControl(Machine& pc, MessageLine& messages, ErrorHandler& errors)
      : pc_(pc), messages_(messages), errors_(errors) {}

  // Reads DRUCKER.ZPA from the data directory. Never fails towards the caller:
  // any error ends the reading silently and keeps what was read so far.
  void loadPrinterSetup();
  // True when the printer is ready; otherwise message 27 until it is, or until
  // a key is pressed (false: do not print).
  bool waitForPrinterReady();
  // Ctrl+F3..F10 on "Drucken": sends control string n (1-8) and confirms it.
  void sendPrinterCode(int n);

  PrinterSetup printerSetup;

 private:
  Machine& pc_;
  MessageLine& messages_;
  ErrorHandler& errors_;
};

}  // namespace zpa
