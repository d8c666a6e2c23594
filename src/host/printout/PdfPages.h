#pragma once
// Draws printed sheets into a PDF document with cairo, one PDF page per sheet,
// as they come. Characters stay text (a monospaced font with real bold and
// italic faces, placed cell by cell), so the document can be searched and read
// back in its columns; underlining is drawn as a line.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "host/printout/DotMatrixPrinter.h"
#include "host/printout/PrintedPage.h"

namespace zpa {

// Where the bytes of a PDF document go. false: they could not be written.
class ByteOutput {
 public:
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;

 protected:
  ~ByteOutput() = default;
};

class PdfPages final : public PageSink {
 public:
  // A document holds at most maxPages sheets; sheets beyond are counted, not
  // drawn, and a last page says how many were left out.
  PdfPages(Paper paper, ByteOutput& out, std::string_view title, int maxPages);
  ~PdfPages();
  PdfPages(const PdfPages&) = delete;
  PdfPages& operator=(const PdfPages&) = delete;

  void takePage(const PrintedPage& page) override;
  // Completes the document. false when any byte could not be written or cairo
  // failed; the document is then incomplete.
  bool finish();
  // Ends without completing: nothing more is written.
  void abandon();

  int pagesDrawn() const { return drawn_; }
  long pagesLeftOut() const { return leftOut_; }
  bool failed() const;

  // The line the last page of a capped document says (UTF-8).
  static std::string leftOutNote(int maxPages, long leftOut);

 private:
  struct Cairo;
  void drawPage(const PrintedPage& page);

  ByteOutput& out_;
  int maxPages_;
  int drawn_ = 0;
  long leftOut_ = 0;
  bool writeFailed_ = false;
  bool closed_ = false;
  std::unique_ptr<Cairo> cairo_;
};

}  // namespace zpa
