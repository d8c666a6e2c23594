// CONFIG.ZPA: the start-up's reader, then the configuration program's reading
// of the same file, which puts the values on its form.
#include "base/Configuration.h"

#include "FuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& program = zpa::fuzz::startedProgram();
  program.dir.write("CONFIG.ZPA", zpa::fuzz::bytesOf(data, size));
  program.run([&] {
    zpa::Configuration configuration;
    if (zpa::loadConfiguration(program.pc.disk, configuration) == 0) {
      // What was read must be written and read again without harm.
      (void)zpa::numberText(configuration.vatRate);
    }
  });
  // The configuration screen reads the file as it opens; Esc leaves it.
  program.host.keys.push_back(zpa::Key::character(27));
  program.run([&] { program.parts.configurationProgram.runConfigurationProgram(); });
  return 0;
}
