#pragma once
// What a front end supplies to the emulated PC: where keys come from and where
// sounds, date changes and printer bytes go. The platform calls these; the
// subsystems never see a Host.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Key.h"

namespace zpa {

// The one exception that crosses the program: a front end ends the run
// (script exhausted, terminal gone, signal) or the program ends itself.
// Only a host catches it.
struct RunEnded {
  enum class Why { ENDED, KEYS_EXHAUSTED, STUCK, HANGUP, TERMINATED };
  Why why = Why::ENDED;
};

// What a screen that takes text reads: a key, or a block of pasted text.
struct Input {
  Key key{};
  // Pasted text in CP437, byte 10 ending a line, no other control codes: text
  // only, never keys. Nothing when key is the input.
  std::optional<std::string> paste;
};

// What the printer channel is opened for: a printout of a text, or a control
// string of DRUCKER.ZPA.
enum class PrinterJob : std::uint8_t { PRINTOUT, CONTROL_STRING };

class Host {
 public:
  virtual ~Host() = default;

  // Blocking read of the next key. A host draws the screen before it waits.
  // May throw RunEnded.
  virtual Key waitKey() = 0;
  // Non-blocking read: a key typed ahead, or nothing. May throw RunEnded
  // (a loop that polls forever).
  virtual std::optional<Key> pollKey() = 0;
  // The same, from a loop that does nothing else until a key or a device
  // changes (the printer-not-ready wait): a host may give up the processor for
  // a few milliseconds first, as long as a key typed meanwhile ends the wait.
  virtual std::optional<Key> pollKeyIdle() { return pollKey(); }
  // The same as waitKey for the screens that take pasted text (the editor, the
  // fields): the next key or the next paste. waitKey and the polls drop a
  // paste. A host without pastes gives keys only.
  virtual Input waitInput() { return Input{waitKey(), std::nullopt}; }

  virtual void beep() = 0;
  virtual void tone(int hz, int ticks) = 0;
  // The program set the DOS date.
  virtual void dateChanged(int year, int month, int day) = 0;

  // Printer: the status byte of an I/O port, and bytes for "LPT1:".
  // writePrinter returns 0 or a DOS error code (24 time-out, 57 device error).
  virtual int printerStatus(int port) = 0;
  virtual int writePrinter(std::span<const std::uint8_t> bytes) = 0;
  // The printer channel is opened for one printout or control string and closed after it.
  // closePrinter: 0, or a DOS error code when the bytes could not be handed over (a spooler job).
  // jobName: the text file a printout comes from (CP437), empty for a control
  // string or a text without a name.
  virtual int openPrinter(PrinterJob /*job*/, std::string_view /*jobName*/) { return 0; }
  virtual int closePrinter() { return 0; }
  // After closePrinter: where the printout went, in words for the user (CP437,
  // at most width characters), where that is news: a PDF file or a spooler's
  // job. Empty for a printer, a file of printer bytes, and a failure.
  virtual std::string printoutDelivered(int /*width*/) { return {}; }
};

}  // namespace zpa
