#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "HardwareAccess.h"

namespace zpa::velutil {

// The trace file: lines appended as they happen, each in one write. The first
// failed write is kept, so that the run can end by saying the trace is incomplete.
class TraceFile {
 public:
  // A regular file (created when missing) or a character device such as a
  // terminal; a FIFO, socket or directory is refused at once, with the reason
  // in error, and nothing waits for a reader.
  static std::optional<TraceFile> open(const std::string& path, std::string& error);
  TraceFile(TraceFile&& other) noexcept : fd_(other.fd_), error_(other.error_) { other.fd_ = -1; }
  TraceFile& operator=(TraceFile&&) = delete;
  TraceFile(const TraceFile&) = delete;
  ~TraceFile();

  void writeLine(std::string_view line);
  // Closes the file; the errno value of the first write or close that failed, or 0.
  int finish();

 private:
  explicit TraceFile(int fd) : fd_(fd) {}
  int fd_;
  int error_ = 0;
};

// Passes every operation on and writes each write as a line to the trace: "out P V" for a
// port, "cursor START END" for the cursor shape, numbers in decimal.
class TracingHardware : public HardwareAccess {
 public:
  TracingHardware(HardwareAccess& inner, TraceFile& trace) : inner_(inner), trace_(trace) {}

  std::uint8_t readMemory(std::uint16_t segment, std::uint16_t offset) override {
    return inner_.readMemory(segment, offset);
  }
  std::uint8_t readPort(std::uint16_t port) override { return inner_.readPort(port); }
  void writePort(std::uint16_t port, std::uint8_t value) override {
    trace_.writeLine("out " + std::to_string(port) + ' ' + std::to_string(value) + '\n');
    inner_.writePort(port, value);
  }
  std::uint8_t videoMode() override { return inner_.videoMode(); }
  void setCursorShape(std::uint8_t startLine, std::uint8_t endLine) override {
    trace_.writeLine("cursor " + std::to_string(startLine) + ' ' + std::to_string(endLine) + '\n');
    inner_.setCursorShape(startLine, endLine);
  }

 private:
  HardwareAccess& inner_;
  TraceFile& trace_;
};

}  // namespace zpa::velutil
