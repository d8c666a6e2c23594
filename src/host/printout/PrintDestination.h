#pragma once
// Where the bytes for "LPT1:" go on this computer, chosen by the setting
// ZPA_PRINTER. For a front end: printerStatus, openPrinter, writePrinter and
// closePrinter of its Host forward to one PrintDestination.
//
//   /dev/lp0, /dev/usb/lp0           bytes written to the device; the status byte
//   (any character device, or a      from the driver (LPGETSTATUS); a printer that
//   missing path under /dev/)        takes nothing for 30 s has timed out
//   lp, lp:QUEUE                     every printout and every control string is
//                                    one raw job of the print spooler
//                                    (lp [-d QUEUE] -o raw, started without a shell)
//   any other path                   bytes appended to that file
//   unset or empty                   the spooler's default destination when
//                                    lpstat -d reports one, else LPT1.PRN in the
//                                    data directory

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zpa {

class PrintDestination {
 public:
  enum class Kind { DEVICE, SPOOLER, FILE, INVALID };

  // setting: the value of ZPA_PRINTER, nothing when it is unset.
  static PrintDestination fromSetting(std::optional<std::string_view> setting,
                                   const std::filesystem::path& dataDirectory);
  // The setting from the environment.
  static PrintDestination fromEnvironment(const std::filesystem::path& dataDirectory);

  PrintDestination(Kind kind, std::string where);
  ~PrintDestination();
  PrintDestination(PrintDestination&& other) noexcept;
  PrintDestination& operator=(PrintDestination&& other) noexcept;
  PrintDestination(const PrintDestination&) = delete;
  PrintDestination& operator=(const PrintDestination&) = delete;

  Kind kind() const { return kind_; }
  // The device or file path, or the queue ("" for the default destination).
  const std::string& where() const { return where_; }
  // For INVALID: why the setting was refused (German, UTF-8, for a start-up message).
  const std::string& problem() const { return problem_; }
  // One line for the user: where printouts go.
  std::string description() const;

  // The status byte of the printer's status register. A target without one
  // reports 223 (ready); a device that cannot be opened reports 0.
  int status() const;
  // Starts one printout or control string. 0 or a DOS error code.
  int open();
  // 0, or a DOS error code: 24 time-out, 57 device error.
  int write(std::span<const std::uint8_t> bytes);
  // Ends the printout; for the spooler this ends the job. 0 or 57 when the
  // job could not be handed over. Safe to call without open.
  int close();

 private:
  int startSpoolerJob();
  int finishSpoolerJob();
  void release();

  Kind kind_;
  std::string where_;
  std::string problem_;
  int fd_ = -1;
  pid_t child_ = -1;
  bool opened_ = false;
};

// True when a queue name may be passed to lp: letters, digits and . _ - @,
// not starting with "-".
bool validQueueName(std::string_view queue);

}  // namespace zpa
