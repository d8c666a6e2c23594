#pragma once
// Where the bytes for "LPT1:" go on this computer, chosen by the setting
// ZPA_PRINTER (read in PrinterSetting.h). For a front end: printerStatus,
// openPrinter, writePrinter and closePrinter of its Host forward to one
// PrintDestination.
//
//   pdf:DIR                          the virtual dot-matrix printer; each printout a
//                                    new PDF file in DIR (zpa-2026-12-24-140512-001.pdf)
//   lp, lp:QUEUE                     the virtual printer; each printout one PDF job of
//                                    the print spooler (lp [-d QUEUE] -t TITLE)
//   lp-raw, lp-raw:QUEUE             every printout and every control string is one
//                                    raw job of the spooler (lp [-d QUEUE] -t TITLE -o raw)
//   /dev/lp0, /dev/usb/lp0           bytes written to the device; the status byte
//   (any character device, or a      from the driver (LPGETSTATUS); a printer that
//   missing path under /dev/)        takes nothing for 30 s has timed out
//   any other path                   bytes appended to that file
//   unset or empty                   PDF jobs for the spooler's default destination
//                                    when lpstat -d reports one, else PDF files
//                                    DRUCK001.PDF, DRUCK002.PDF, … in the data directory
//                                    (no lpstat, or no default); an lpstat that does
//                                    not answer fails the printout, the next asks again
//
// A spooler's tool that does not answer is waited for as long as the wait check
// lets it (without one, for the spooler patience); a printout never goes
// elsewhere instead.
//
// The spooler is started directly, never through a shell. What it or the disk
// says when a printout fails is kept for the user (takeNotes).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/printout/ChildProgram.h"
#include "host/printout/JobTitle.h"
#include "host/printout/PrintedPage.h"
#include "host/printout/PrinterSetting.h"
#include "host/printout/PrintoutNotice.h"
#include "platform/Host.h"

namespace zpa {

class FileSystem;
class PdfPrintouts;

class PrintDestination {
 public:
  using Kind = PrinterKind;

  // setting: the value of ZPA_PRINTER, nothing when it is unset.
  // giveUp ends the wait for lpstat when no setting is given; without it lpstat
  // has patience to answer.
  static PrintDestination fromSetting(std::optional<std::string_view> setting,
                                      const std::filesystem::path& dataDirectory, Paper paper = Paper::A4,
                                      const WaitCheck& giveUp = {},
                                      std::chrono::milliseconds patience = SPOOLER_PATIENCE);
  // The settings from the environment: ZPA_PRINTER, and ZPA_PAPER (a4, letter).
  static PrintDestination fromEnvironment(const std::filesystem::path& dataDirectory,
                                          const WaitCheck& giveUp = {});
  // The paper of a ZPA_PAPER value (PrinterSetting.h).
  static std::optional<Paper> paperFromSetting(std::optional<std::string_view> setting) {
    return zpa::paperFromSetting(setting);
  }

  PrintDestination(Kind kind, std::string where, Paper paper = Paper::A4);
  ~PrintDestination();
  PrintDestination(PrintDestination&& other) noexcept;
  PrintDestination& operator=(PrintDestination&& other) noexcept;
  PrintDestination(const PrintDestination&) = delete;
  PrintDestination& operator=(const PrintDestination&) = delete;

  // Asked while a busy printer, a print queue or one of its programs keeps a
  // call waiting; true gives the wait up, and the call fails (device error).
  void setWaitCheck(WaitCheck giveUp);
  // A PDF printout into a directory makes its files through fs (a test's DiskFaults).
  void useFileSystem(FileSystem& fs);
  // How long lpstat and lp may take when there is no wait check.
  void setSpoolerPatience(std::chrono::milliseconds patience);

  Kind kind() const { return kind_; }
  bool makesPdf() const {
    return kind_ == Kind::PDF_SPOOLER || kind_ == Kind::PDF_DIRECTORY || kind_ == Kind::PDF_DATA_DIRECTORY;
  }
  // The device or file path, the directory, or the queue ("" for the default destination).
  const std::string& where() const { return where_; }
  // For INVALID: why the setting was refused (German, UTF-8, for a start-up message).
  const std::string& problem() const { return problem_; }
  // One line for the user: where printouts go.
  std::string description() const;

  // The status byte of the printer's status register. A target without one
  // reports 223 (ready); a device that cannot be opened reports 0.
  int status() const;
  // Starts one printout (jobName: its text file, CP437; empty keeps the last
  // one) or control string. 0 or a DOS error code.
  int open(std::string_view jobName = {}, PrinterJob job = PrinterJob::PRINTOUT);
  // 0, or a DOS error code: 24 time-out, 57 device error.
  int write(std::span<const std::uint8_t> bytes);
  // Ends the printout; for the spooler this ends the job, for PDF the
  // document. 0 or 57 when it could not be handed over. Safe to call without open.
  int close();
  // At the program's end: what the virtual printer still holds on its sheet
  // (a printout cut short with Esc) comes out as a last document.
  void finishPrinting();
  // Why printouts failed, one line each (German, UTF-8), oldest first; emptied.
  std::vector<std::string> takeNotes();
  // Where the printout the last close ended went, when it became a PDF file or
  // a PDF job; nothing for the raw destinations and a failure. Emptied.
  std::optional<PrintoutDelivery> takeDelivery();

 private:
  int askSpoolerAgain();
  int startSpoolerJob();
  int finishSpoolerJob();
  void release();
  void note(std::string text);

  Kind kind_;
  std::string where_;
  std::string problem_;
  int fd_ = -1;
  pid_t child_ = -1;
  bool opened_ = false;
  MessageFile messages_;
  JobTitle title_;  // of raw jobs
  std::unique_ptr<PdfPrintouts> pdf_;
  WaitCheck giveUp_;
  std::vector<std::string> notes_;
  Paper paper_ = Paper::A4;
  std::chrono::milliseconds patience_ = SPOOLER_PATIENCE;
  bool askAgain_ = false;  // SPOOLER_SILENT: the printout that found it so has failed
};

}  // namespace zpa
