// zpaprg: the office program in a terminal.

#include <signal.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Program.h"
#include "app/ProgramOwners.h"
#include "base/Settings.h"
#include "base/Text.h"
#include "codepage/Cp437.h"
#include "host/terminal/CommandLine.h"
#include "host/terminal/CrashSignals.h"
#include "host/terminal/DataDirectory.h"
#include "host/terminal/TerminalHost.h"
#include "platform/DirectoryLock.h"
#include "platform/Disk.h"
#include "platform/Machine.h"

namespace {

using zpa::RunEnded;
using namespace zpa::terminal;

constexpr int EXIT_START_FAILURE = 1;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_HANGUP = 128 + SIGHUP;
constexpr int EXIT_TERMINATED = 128 + SIGTERM;
constexpr int EXIT_INTERNAL = 70;

// Messages go out with stdio: iostreams would add their start-up work and
// memory to every run.
void complain(const std::string& text) {
  std::fputs(("zpaprg: " + text + "\n").c_str(), stderr);
}

int escapeDelay() {
  if (const char* s = std::getenv("ESCDELAY")) {
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end != s && *end == '\0' && v >= 0 && v <= 10000) return static_cast<int>(v);
  }
  return DEFAULT_ESC_DELAY_MS;
}

zpa::MachineOptions machineOptions(const std::string& directory, bool monochrome) {
  zpa::MachineOptions o;
  o.directory = directory;
  o.monochrome = monochrome;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) {
    o.year = local.tm_year + 1900;
    o.month = local.tm_mon + 1;
    o.day = local.tm_mday;
  }
  return o;
}

// The screen as text, without the blank rows at its end.
std::string screenText(const zpa::Console& console) {
  std::vector<std::string> rows;
  for (int r = 1; r <= zpa::SCREEN_ROWS; ++r) {
    std::string cells;
    for (int c = 1; c <= zpa::SCREEN_COLUMNS; ++c) cells.push_back(static_cast<char>(console.charAt(r, c)));
    rows.push_back(zpa::withoutTrailingBlanks(zpa::toUtf8(cells)));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  std::string out;
  for (const auto& r : rows) out += r + "\n";
  return out;
}

int statusOf(const TerminalHost& host, RunEnded::Why why) {
  switch (why) {
    case RunEnded::Why::HANGUP:
      return EXIT_HANGUP;
    case RunEnded::Why::TERMINATED:
      return host.endSignal() ? 128 + host.endSignal() : EXIT_TERMINATED;
    default:
      return EXIT_SUCCESS;
  }
}

// The line that says where a rescued text went, or that it could not be saved.
void reportRescue(const zpa::EmergencyOutcome& rescue, const std::string& directory) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(directory, ec);
  std::array<char, zpa::EMERGENCY_REPORT_SIZE> line{};
  const std::size_t length =
      zpa::describeEmergencyOutcome(rescue, ec ? directory : absolute.lexically_normal().string(), line);
  if (length > 0) std::fwrite(line.data(), 1, length, stderr);
}

// Once the run has ended, nothing that comes now may end the process by its
// signal: a Ctrl+C on the terminal just given back, a late SIGTERM or SIGHUP.
// The process is on its way out with its status already decided.
void ignoreLateSignals() {
  sigset_t set;
  sigemptyset(&set);
  addTerminationSignals(set);
  for (int s = 1; s < NSIG; ++s) {
    if (sigismember(&set, s) == 1) ::signal(s, SIG_IGN);
  }
}

int runProgram(TerminalHost& host, CrashGuard& crashGuard, const zpa::MachineOptions& options,
               zpa::EmergencyOutcome& rescued) {
  host.start();
  crashGuard.setResetCodes(host.resetCodes());
  zpa::Machine pc(host, options);
  host.attach(pc.console);
  zpa::Program program(pc);
  const CrashGuard::Rescue rescue(crashGuard, program);
  int status = EXIT_SUCCESS;
  try {
    program.run();
  } catch (const RunEnded& e) {
    status = statusOf(host, e.why);
    if (e.why == RunEnded::Why::ENDED) host.showEnd();
    if (e.why == RunEnded::Why::HANGUP || e.why == RunEnded::Why::TERMINATED)
      rescued = program.emergencySave();
  } catch (...) {
    // An internal fault ends the run; the text still lives in the emulated
    // memory and is rescued before the fault is reported.
    rescued = program.emergencySave();
    throw;
  }
  host.finish();
  // A program that ended without asking for a key has shown its start failure
  // screen: that stays on the terminal, as it did under DOS.
  if (status == EXIT_SUCCESS && !host.everWaited()) {
    std::fputs(screenText(pc.console).c_str(), stdout);
    std::fflush(stdout);
    std::fputs((startFailureLine(program.owners().shell.startFailure, options.directory) + "\n").c_str(),
               stderr);
    status = EXIT_START_FAILURE;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Only the character set matters here: numbers, dates and texts are the program's own.
  std::setlocale(LC_CTYPE, "");
  const CommandLine cl = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (cl.action) {
    case CommandLine::Action::HELP:
      std::fputs(helpText().c_str(), stdout);
      return EXIT_SUCCESS;
    case CommandLine::Action::VERSION:
      std::fputs(versionText().c_str(), stdout);
      return EXIT_SUCCESS;
    case CommandLine::Action::FAIL:
      complain(cl.error + "\nWeitere Informationen mit „zpaprg --help“.");
      return EXIT_USAGE;
    case CommandLine::Action::INIT: {
      // Collected and written with stdio (see complain).
      std::ostringstream out, err;
      const int status = initDataDirectory(cl.directory, shareDirectory(), out, err);
      std::fputs(out.str().c_str(), stdout);
      std::fputs(err.str().c_str(), stderr);
      return status;
    }
    case CommandLine::Action::RUN:
      break;
  }
  const std::string directory = dataDirectory(cl.directoryGiven, cl.directory, std::getenv("ZPA_DIR"));
  // One program per data directory, held until the process ends. A directory
  // that cannot be opened is left to the start-up, which reports it.
  zpa::DirectoryLock lock;
  if (lock.lock(directory) == zpa::DirectoryLock::Result::IN_USE) {
    complain(zpa::directoryInUseText(directory));
    return EXIT_START_FAILURE;
  }
  // A missing data directory is the program's own start failure: it finds no
  // screen images there and shows its failure screen.
  // Without ZPA_PRINTER the destination is the spooler's default, which means
  // asking lpstat: the host does that at the first printout. A setting given
  // is checked now, so a wrong one is said before the screen is taken.
  std::optional<zpa::PrintDestination> printer;
  const char* printerSetting = std::getenv("ZPA_PRINTER");
  const char* paperSetting = std::getenv("ZPA_PAPER");
  if ((printerSetting && *printerSetting) ||
      !zpa::PrintDestination::paperFromSetting(paperSetting ? std::optional<std::string_view>(paperSetting)
                                                            : std::nullopt)) {
    printer = zpa::PrintDestination::fromEnvironment(directory);
    if (printer->kind() == zpa::PrintDestination::Kind::INVALID) {
      complain(printer->problem());
      return EXIT_USAGE;
    }
  }

  // What ZPA.INI holds that cannot be used is said before the screen is
  // taken; the program reads the file again for itself.
  {
    zpa::Disk disk(directory);
    disk.holdListing();  // the file is looked up twice
    for (const std::string& settingsProblem : zpa::Settings().load(disk)) complain(settingsProblem);
  }

  std::string problem;
  auto tty = Tty::open(problem);
  if (!tty) {
    complain(problem);
    return EXIT_START_FAILURE;
  }
  const char* term = std::getenv("TERM");
  std::string used;
  TerminalCodes codes = setUpTerminfo(term ? term : "", tty->outputFd(), used)
                            ? TerminalCodes::fromCurrentTerminal(used)
                            : TerminalCodes::xterm();
  releaseTerminfo();
  if (codes.cup.empty()) {
    complain("das Terminal „" + codes.name + "“ kann den Cursor nicht frei setzen");
    return EXIT_START_FAILURE;
  }
  TerminalSettings settings;
  settings.monochrome = cl.monochrome || codes.monochrome();
  settings.escDelayMs = escapeDelay();
  settings.charset = localeCharset();

  // A fault of the program gives the terminal back too, and rescues the text.
  CrashGuard crashGuard(tty->inputFd(), tty->outputFd(), directory.c_str());
  TerminalHost host(*tty, std::move(codes), std::move(printer), directory, settings);
  int status = EXIT_SUCCESS;
  zpa::EmergencyOutcome rescued;
  try {
    status = runProgram(host, crashGuard, machineOptions(directory, settings.monochrome), rescued);
  } catch (const RunEnded& e) {
    host.finish();
    status = statusOf(host, e.why);
  } catch (const std::exception& e) {
    host.finish();
    complain(std::string("interner Fehler: ") + e.what());
    status = EXIT_INTERNAL;
  } catch (...) {
    host.finish();
    complain("interner Fehler");
    status = EXIT_INTERNAL;
  }
  // Said once the terminal is restored: the screen had no room for it.
  for (const auto& text : host.finishPrinting()) complain(text);
  reportRescue(rescued, directory);
  ignoreLateSignals();
  return status;
}
