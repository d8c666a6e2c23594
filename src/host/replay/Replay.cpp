/*
 * Wires a scripted host and a machine together, runs the program on them and turns the way the run
 * ended into a RunOutcome. The host comes first because the machine is built on it; attach then
 * gives the host its way back to the machine, and the start settings go in before the program is
 * constructed. The run ends either by run() returning or by a RunEnded thrown from the host's key
 * calls, and both ways lead through the same closing steps.
 */
#include "host/replay/Replay.h"

#include <iostream>

#include "app/Program.h"
#include "app/ProgramOwners.h"
#include "host/replay/ReplayHost.h"
#include "host/replay/ScreenPicture.h"

namespace zpa::replay {

MachineOptions machineOptions(const ReplayOptions& options) {
  MachineOptions m;
  m.directory = options.directory;
  m.monochrome = options.monochrome;
  m.loader = options.loader;
  m.year = options.date.year;
  m.month = options.date.month;
  m.day = options.date.day;
  return m;
}

void applyStartSettings(const ReplayOptions& options, ReplayHost& host) {
  host.apply(SetStep{SetStep::What::WRITE_PROTECT, options.writeProtect ? 1 : 0});
  host.apply(SetStep{SetStep::What::DISK_FULL_AFTER, options.diskFullAfter});
  host.apply(SetStep{SetStep::What::PRINTER_STATUS, options.printerStatus});
  host.apply(SetStep{SetStep::What::PRINTER_FAIL_AFTER, options.printerFailAfter});
}

RunOutcome runReplay(const ReplayOptions& options, std::span<const Step> steps, std::ostream& out) {
  std::optional<DestinationSetting> destination;
  if (options.printerSetting) destination = DestinationSetting{*options.printerSetting, options.paper};
  ReplayHost host(steps, out, HostSettings{options.attributes, options.printerFile}, destination);
  Machine pc(host, machineOptions(options));
  host.attach(pc);
  applyStartSettings(options, host);

  RunEnded::Why why = RunEnded::Why::ENDED;
  {
    // The inner block destroys the program before the disk is closed and the end is recorded.
    Program program(pc);
    for (const std::string& problem : program.owners().settingsProblems)
      std::cerr << "zpa-replay: " << problem << "\n";
    try {
      program.run();
    } catch (const RunEnded& ended) {
      why = ended.why;
    }
  }
  pc.disk.closeAll();
  host.finish(why);
  RunOutcome outcome{why == RunEnded::Why::ENDED ? EXIT_ENDED : EXIT_SCRIPT_OUT, why, host.keysTaken(),
                     host.stepsDone(), host.picturesFailed()};
  // Drawn after finish, so a failure here is added to the host's own count and turns status 0 or 3
  // into 1.
  if (options.pngFile && !writeScreenPng(screenCells(pc.console), *options.pngFile)) {
    std::cerr << "zpa-replay: das Bild „" << options.pngFile->string() << "“ lässt sich nicht schreiben\n";
    ++outcome.picturesFailed;
  }
  // A picture asked for and not made is a failed run, whatever the program did.
  if (outcome.picturesFailed > 0) outcome.exitStatus = EXIT_FAILED;
  return outcome;
}

}  // namespace zpa::replay
