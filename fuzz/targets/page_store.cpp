// Screen image files (START.ZPA, MEM.ZPA): the page store's loader, then every
// page shown, as start-up and the dialogs do.
#include "FuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& program = zpa::fuzz::startedProgram();
  program.dir.write("FUZZ.ZPA", zpa::fuzz::bytesOf(data, size));
  program.run([&] {
    zpa::ScreenPageStore& pages = program.parts.dialogs.pages;
    for (std::uint32_t minimum : {0u, 4000u}) {
      if (pages.loadImageFile("FUZZ.ZPA", minimum) != 0) continue;
      for (int page = 0; page < 7; ++page) pages.restorePage(page);
    }
  });
  return 0;
}
