#pragma once
// One replay run: the office program on a headless PC, driven by a parsed
// script, its snapshots and events written to out.

#include <cstddef>
#include <ostream>
#include <span>
#include <vector>

#include "host/replay/Options.h"
#include "host/replay/ReplayHost.h"
#include "host/replay/Script.h"
#include "platform/Host.h"
#include "platform/Machine.h"

namespace zpa::replay {

inline constexpr int EXIT_ENDED = 0;       // the program ended by itself
inline constexpr int EXIT_FAILED = 1;      // the run could not be completed (a picture not written)
inline constexpr int EXIT_BAD_INPUT = 2;   // bad script or option
inline constexpr int EXIT_SCRIPT_OUT = 3;  // the script ran out (or the program was stuck)

struct RunOutcome {
  int exitStatus = EXIT_ENDED;
  RunEnded::Why why = RunEnded::Why::ENDED;
  long keysTaken = 0;
  std::size_t stepsDone = 0;  // script steps used up (a repeated key counts once it is through)
  int picturesFailed = 0;     // pictures (<png FILE>, --png) that could not be written
};

// The PC the options describe: data directory, display, loader and date.
MachineOptions machineOptions(const ReplayOptions& options);
// The options that are script settings made before the first key.
void applyStartSettings(const ReplayOptions& options, ReplayHost& host);

// options.script and options.outFile are not used here: the caller reads the
// script and opens the output.
RunOutcome runReplay(const ReplayOptions& options, std::span<const Step> steps, std::ostream& out);

}  // namespace zpa::replay
