#include "platform/Machine.h"

namespace zpa {

Machine::Machine(Host& host_, const MachineOptions& options)
    : host(host_),
      memory(),
      console(prepared(memory, options)),
      keyboard(host_),
      speaker(host_),
      disk(options.directory),
      date(host_, options.year, options.month, options.day),
      printer(host_) {}

Memory& Machine::prepared(Memory& memory, const MachineOptions& options) {
  // Equipment bits 4-5: 10 = 80-column colour, 11 = monochrome.
  memory.setByte(BIOS_DATA_SEGMENT, EQUIPMENT_OFFSET, options.monochrome ? 0x30 : 0x20);
  // The BIOS leaves the text screen blank in the normal attribute.
  const std::uint16_t video = options.monochrome ? MONO_SEGMENT : COLOUR_SEGMENT;
  for (int offset = 0; offset < 2 * SCREEN_ROWS * SCREEN_COLUMNS; offset += 2) {
    memory.setByte(video, static_cast<std::uint16_t>(offset), ' ');
    memory.setByte(video, static_cast<std::uint16_t>(offset + 1), 0x07);
  }
  if (options.loader) {
    // What the resident loader leaves behind: vector 0x60 pointing at the
    // page-store block, its offset word carrying the loader's mark. The block
    // itself is the zeroed memory at PAGE_STORE_SEGMENT:0.
    constexpr std::uint16_t vector = PAGE_STORE_VECTOR * 4;
    memory.setWord(0, vector, LOADER_MARK);
    memory.setWord(0, vector + 2, PAGE_STORE_SEGMENT);
  }
  return memory;
}

}  // namespace zpa
