#pragma once
// The emulated PC as one object: a front end builds it around its Host and
// hands it to the program.

#include <filesystem>

#include "platform/Console.h"
#include "platform/Disk.h"
#include "platform/DosDate.h"
#include "platform/Host.h"
#include "platform/Keyboard.h"
#include "platform/Memory.h"
#include "platform/PrinterPort.h"
#include "platform/Speaker.h"

namespace zpa {

struct MachineOptions {
  std::filesystem::path directory = ".";
  bool monochrome = false;
  // Run the resident loader: page-store block and interrupt vector 0x60.
  bool loader = true;
  int year = 1990, month = 1, day = 1;
};

// The resident loader: the page-store block sits at this segment, and the
// offset word of vector 0x60 carries LOADER_MARK, which start-up checks
// against LOADER_THRESHOLD.
inline constexpr std::uint16_t PAGE_STORE_SEGMENT = 0x5000;
inline constexpr std::uint16_t LOADER_MARK = 0x7A50;
inline constexpr std::uint16_t LOADER_THRESHOLD = 0x7A00;
inline constexpr std::uint32_t PAGE_STORE_BYTES = 39040;

class Machine {
 public:
  Machine(Host& host, const MachineOptions& options);

  Host& host;
  Memory memory;  // before console: the console reads the equipment byte
  Console console;
  Keyboard keyboard;
  Speaker speaker;
  Disk disk;
  DosDate date;
  PrinterPort printer;

 private:
  static Memory& prepared(Memory& memory, const MachineOptions& options);
};

}  // namespace zpa
