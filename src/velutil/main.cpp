/*
 * Entry point of the command-line tool: it answers a lone help or version option itself and hands
 * everything else to runProgram. The environment variables and the terminal check are gathered
 * here and passed in as one structure, along with the two output streams. The value runProgram
 * returns becomes the exit status, and an exception escaping from it becomes status 1.
 */
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "Program.h"

namespace {

// The options alone on the command line; as letters they would be refused
// ("-" is no letter), so they take nothing from the utility.
constexpr std::string_view HELP_TEXT =
    "Aufruf: velutil [BUCHSTABEN]...\n"
    "Stellt an den Laptops der Familie VELORAN Bildschirm, Takt, Zeichensatz, Modem\n"
    "und Cursor um und zeigt am Ende Angaben über das Gerät. Auf einem anderen\n"
    "Rechner meldet es das Modell als unbekannt und ändert nichts.\n"
    "\n"
    "  E / I          externer / interner Bildschirm\n"
    "  N / H          niedriger / hoher Prozessortakt\n"
    "  T              den Takt umschalten\n"
    "  S / D          Zeichensatz mit dünnen / breiten Linien\n"
    "  M / O          Modem ein / aus\n"
    "  B / U          Block- / Unterstrich-Cursor\n"
    "  -h, --help     diese Hilfe anzeigen und beenden\n"
    "  -V, --version  die Version anzeigen und beenden\n"
    "\n"
    "Ohne Buchstaben zeigt es die Buchstaben, die das Modell kennt, und die Angaben.\n"
    "\n"
    "Umgebung:\n"
    "  VELUTIL_MACHINE  ein nachgebildetes Laptop aus dieser Datei statt der Hardware\n"
    "  VELUTIL_TRACE    jeden Schreibzugriff auf die Hardware an diese Datei anhängen\n"
    "\n"
    "Rückgabewert: 0; 1 wenn die Datei von VELUTIL_MACHINE oder VELUTIL_TRACE nicht\n"
    "zu lesen oder zu schreiben ist.\n";

}  // namespace

int main(int argc, char** argv) {
  // argc may be 0, and then skipping a program name would put the start of the range past its end.
  // The views point into argv, which lasts as long as the process.
  const std::vector<std::string_view> parameters(argv + (argc > 0 ? 1 : 0), argv + argc);
  // Recognised only as the sole argument; "-h E" goes on to runProgram as ordinary parameters.
  if (parameters.size() == 1 && (parameters[0] == "--help" || parameters[0] == "-h")) {
    std::cout << HELP_TEXT;
    return EXIT_SUCCESS;
  }
  if (parameters.size() == 1 && (parameters[0] == "--version" || parameters[0] == "-V")) {
    std::cout << "velutil (zPA) 2.14\n";
    return EXIT_SUCCESS;
  }
  zpa::velutil::ProgramEnvironment environment;
  // getenv gives null for an unset variable, and that null is passed on as it is, so unset stays
  // distinct from set but empty.
  environment.machineFile = std::getenv("VELUTIL_MACHINE");
  environment.traceFile = std::getenv("VELUTIL_TRACE");
  environment.term = std::getenv("TERM");
  // Looks at standard output alone; redirecting standard error does not change the result.
  environment.outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  try {
    return zpa::velutil::runProgram(parameters, environment, std::cout, std::cerr);
  } catch (const std::exception& e) {
    // Out of memory or the like: a message and code 1 rather than an abort.
    std::cerr << "velutil: interner Fehler: " << e.what() << '\n';
    return 1;
  }
}
