#pragma once
// A headless PC over a fresh data directory (MachineTest), and small builders
// for the files the program starts from.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "TestHost.h"
#include "platform/DiskFaults.h"
#include "platform/Machine.h"

namespace zpa::test {

// An image file: FD, segment, offset, length word, then the data.
inline std::string imageFile(const std::string& data, std::uint16_t lengthWord) {
  std::string bytes = {'\xFD', '\x00', '\x50', '\x00', '\x00'};
  bytes.push_back(static_cast<char>(lengthWord & 0xFF));
  bytes.push_back(static_cast<char>(lengthWord >> 8));
  return bytes + data;
}
inline std::string imageFile(const std::string& data) {
  return imageFile(data, static_cast<std::uint16_t>(data.size()));
}

// Pages of 4000 bytes; page n shows the letter 'A' + n in attribute 0x10 + n.
inline std::string pages(int count) {
  std::string data;
  for (int n = 0; n < count; ++n) {
    for (int cell = 0; cell < 2000; ++cell) {
      data.push_back(static_cast<char>('A' + n));
      data.push_back(static_cast<char>(0x10 + n));
    }
  }
  return data;
}

inline const std::string GOOD_CONFIG = "KUNDEN.ADR\r\nLAGER.ART\r\nBRIEFE.TBS\r\n .19 \r\n 0 \r\n 1 \r\n\x1A";

class MachineTest : public ::testing::Test {
 protected:
  TestHost host;
  TempDir dir;
  MachineOptions options;
  DiskFaults faults;  // installed on the PC's disk
  std::unique_ptr<Machine> pc;

  Machine& machine() {
    if (!pc) {
      options.directory = dir.path;
      pc = std::make_unique<Machine>(host, options);
      pc->disk.useFileSystem(faults);
    }
    return *pc;
  }
  void writeStartFiles() {
    dir.write("START.ZPA", imageFile(pages(1)));
    dir.write("MEM.ZPA", imageFile(pages(7)));
    dir.write("CONFIG.ZPA", GOOD_CONFIG);
  }
  int beeps() const {
    int n = 0;
    for (const auto& e : host.events) n += e == "beep" ? 1 : 0;
    return n;
  }
  std::string row(int r) { return screenRow(machine().console, r); }
};

}  // namespace zpa::test
