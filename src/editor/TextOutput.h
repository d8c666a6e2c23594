#pragma once
// Item "Drucken": the text as plain lines and one form feed on the printer,
// and writeText, which serves printing and saving alike.

#include <string_view>

#include "dialog/ErrorHandler.h"
#include "dialog/MessageLine.h"
#include "editor/TextBuffer.h"
#include "platform/Machine.h"
#include "printer/PrinterControl.h"

namespace zpa {

// Where writeText's lines go: "LPT1:", or a file the caller opened on the Disk.
struct OutputChannel {
  static OutputChannel printer() { return OutputChannel{true, 0}; }
  static OutputChannel file(int handle) { return OutputChannel{false, handle}; }
  bool toPrinter = false;
  int handle = 0;  // Disk handle in file mode
};

class TextOutput {
 public:
  TextOutput(Machine& pc, MessageLine& messages, ErrorHandler& errors, TextBuffer& buffer,
             PrinterControl& printer)
      : pc_(pc), messages_(messages), errors_(errors), buffer_(buffer), printer_(printer) {}

  // Item 7 of the text menu. The text buffer must be complete (the editor has
  // stored its window).
  // jobName: the text file, which names the print job.
  void printText(std::string_view jobName);

  // Writes text lines 0..last non-blank line, each without trailing blanks and
  // with CR LF. In printer mode Esc stops the output, and a form feed follows
  // the last line. A failing write shows message 28 (waits for a key) and ends
  // the output. Returns true when a device error ended it. printerMode is 0
  // afterwards in every case.
  bool writeText(const OutputChannel& channel);

  int printerMode = 0;

 private:
  Machine& pc_;
  MessageLine& messages_;  // where a printout went; the errors go through errors_
  ErrorHandler& errors_;
  TextBuffer& buffer_;
  PrinterControl& printer_;
};

}  // namespace zpa
