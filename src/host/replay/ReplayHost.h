#pragma once
// The replay front end's Host: keys come from a parsed script, snapshots and
// events are written as text, printer bytes are appended to a file, go to a
// print destination (PDF files, the spooler) or are discarded, and the
// script's <set ...> steps change the injected faults.
//
// The script is consumed as the program asks for keys. A blocking wait first
// runs every snapshot and setting ahead of its key; a poll takes a key only
// when the next key is typed ahead (and runs what stands before it), otherwise
// it runs nothing. 100 000 polls in a row without a key end the run.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "host/printout/PrintDestination.h"
#include "host/replay/Script.h"
#include "platform/DiskFaults.h"
#include "platform/Host.h"
#include "platform/Machine.h"

namespace zpa::replay {

inline constexpr long POLLS_WITHOUT_KEY_LIMIT = 100000;
inline constexpr int READY_PRINTER_STATUS = 223;

struct HostSettings {
  bool attributes = false;                           // snapshots show the attribute bytes
  std::optional<std::filesystem::path> printerFile;  // nothing: printer bytes are discarded
};

// Printer bytes to a destination as ZPA_PRINTER gives it (pdf:DIR, lp, …) instead of a file.
struct DestinationSetting {
  std::string setting;
  Paper paper = Paper::A4;
};

class ReplayHost : public Host {
 public:
  ReplayHost(std::span<const Step> steps, std::ostream& out, HostSettings settings,
             std::optional<DestinationSetting> destination = std::nullopt);

  // The machine whose screen the snapshots show and whose disk takes the
  // fault settings. Call once, before the program runs.
  void attach(Machine& pc) {
    pc_ = &pc;
    pc.disk.useFileSystem(diskFaults_);
  }
  // A setting as a script's <set ...> gives it; the options use it at start.
  void apply(const SetStep& step);

  // Writes "! end ..." and the final snapshot "end" for a run ended this way.
  void finish(RunEnded::Why why);

  Key waitKey() override;
  // The script's next key or <paste>.
  Input waitInput() override;
  std::optional<Key> pollKey() override;
  void beep() override;
  void tone(int hz, int ticks) override;
  void dateChanged(int year, int month, int day) override;
  int printerStatus(int port) override;
  int writePrinter(std::span<const std::uint8_t> bytes) override;
  int openPrinter(PrinterJob job, std::string_view jobName) override;
  int closePrinter() override;
  std::string printoutDelivered(int width) override;

  // How many keys the program has taken so far.
  long keysTaken() const { return keysTaken_; }
  // How many steps of the script are used up.
  std::size_t stepsDone() const { return next_; }
  // How many <png FILE> pictures could not be written.
  int picturesFailed() const { return picturesFailed_; }

 private:
  std::span<const Step> steps_;
  std::ostream& out_;
  HostSettings settings_;
  Machine* pc_ = nullptr;  // not owned
  DiskFaults diskFaults_;  // what the options and <set ...> do to the disk

  std::size_t next_ = 0;  // the step the script stands at
  long repeatsUsed_ = 0;  // of the key step at next_
  long pollsWithoutKey_ = 0;
  long keysTaken_ = 0;
  int snapshots_ = 0;
  int picturesFailed_ = 0;

  int printerStatus_ = READY_PRINTER_STATUS;
  std::optional<long> printerBytesLeft_;  // nothing: the printer never fails
  std::optional<std::ofstream> printerOut_;
  std::optional<PrintDestination> destination_;

  // Index of the next key step from next_, or steps_.size().
  std::size_t nextKeyIndex() const;
  // Runs the snapshots and settings before step index, then takes its key or paste.
  Input takeInputAt(std::size_t index, bool pasteWanted);
  Key takeKeyAt(std::size_t index);
  Input wait(bool pasteWanted);
  void runDirective(const Step& step);
  void snapshot(std::string_view label);
  void event(const std::string& text);
};

}  // namespace zpa::replay
