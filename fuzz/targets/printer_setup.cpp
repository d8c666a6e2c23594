// DRUCKER.ZPA: the printer settings' reader, then every control string sent.
#include "FuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& program = zpa::fuzz::startedProgram();
  program.dir.write("DRUCKER.ZPA", zpa::fuzz::bytesOf(data, size));
  program.run([&] {
    zpa::PrinterControl& printer = program.parts.printer;
    printer.printerSetup = {};
    printer.loadPrinterSetup();
    for (int n = 1; n <= 8; ++n) printer.sendPrinterCode(n);
  });
  return 0;
}
