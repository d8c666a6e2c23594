#pragma once
// Printouts as PDF documents. The printer's bytes go through the virtual
// dot-matrix printer, which stays switched on for the whole run; a printout
// (or control string) that ejects a sheet becomes one document: a new file in
// a directory, or one ordinary job of the print spooler. One that ejects no
// sheet — a control string that only changes the printer's state — makes none.
//
// A document is there complete or not at all: a file is written under a
// hidden temporary name and takes its own name only when complete, never
// replacing another file (platform/FileReplacement.h, the one way the program
// places a whole file); a job that fails on the way is ended before the
// spooler takes it.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "host/printout/ChildProgram.h"
#include "host/printout/DotMatrixPrinter.h"
#include "host/printout/JobTitle.h"
#include "host/printout/PrintoutNotice.h"
#include "platform/FileSystem.h"

namespace zpa {

class PdfPrintouts {
 public:
  enum class Where {
    SPOOLER,         // place: the queue, "" for the default destination
    DIRECTORY,       // place: the directory; files zpa-YYYY-MM-DD-HHMMSS-NNN.pdf
    DATA_DIRECTORY,  // place: the directory; files DRUCK001.PDF, DRUCK002.PDF, …
  };
  // Sheets in one document; a printout that ejects more is cut off there, with
  // a last page that says so, and fails (message 28).
  static constexpr int MAX_PAGES = 1000;

  PdfPrintouts(Where where, std::string place, Paper paper);
  ~PdfPrintouts();
  PdfPrintouts(const PdfPrintouts&) = delete;
  PdfPrintouts& operator=(const PdfPrintouts&) = delete;

  Where where() const { return where_; }
  const std::string& place() const { return place_; }

  // The files of a directory's documents are made through fs (a test's DiskFaults).
  void useFileSystem(FileSystem& fs) { fs_ = &fs; }
  // Asked while the spooler's program keeps a printout waiting; true gives it up.
  void setWaitCheck(WaitCheck giveUp) { giveUp_ = std::move(giveUp); }
  // How long lp may take to take a job when there is no wait check.
  void setSpoolerPatience(std::chrono::milliseconds patience) { patience_ = patience; }
  // The text file the next documents come from (CP437); it goes into their
  // title. Empty keeps the last one.
  void nameJob(std::string_view textFile);
  // A printout begins: a command a control string left unfinished is dropped,
  // so that it does not swallow the printout's first bytes. Between control
  // strings it goes on, as in a printer's byte stream.
  void beginPrintout();
  // 0, or 57 when the document could not be started or written, or was cut off.
  [[nodiscard]] int write(std::span<const std::uint8_t> bytes);
  // The end of one printout or control string: its document, if it has one,
  // is completed and handed over. 0 or 57.
  [[nodiscard]] int close();
  // The program ends: what is still on the sheet comes out as a last document.
  [[nodiscard]] int finish();
  // What went wrong, one line each for the user (German), oldest first; emptied.
  std::vector<std::string> takeNotes();
  // Where the document of the last close went; nothing when it made none or failed. Emptied.
  std::optional<PrintoutDelivery> takeDelivery() { return std::exchange(delivery_, std::nullopt); }

 private:
  class Document;
  friend class Document;
  void note(std::string text);
  FileSystem& fs() { return *fs_; }

  Where where_;
  std::string place_;
  JobTitle title_;
  WaitCheck giveUp_;
  std::chrono::milliseconds patience_ = SPOOLER_PATIENCE;
  Paper paper_;
  FileSystem system_;
  FileSystem* fs_ = &system_;
  DotMatrixPrinter printer_;
  std::unique_ptr<Document> document_;
  bool failed_ = false;  // this printout has failed; its remaining bytes are dropped
  std::vector<std::string> notes_;
  std::optional<PrintoutDelivery> delivery_;
};

}  // namespace zpa
