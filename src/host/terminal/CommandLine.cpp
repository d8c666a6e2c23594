/*
 * Turns the program's arguments into one CommandLine record and holds the German help and version
 * texts. The parser walks the arguments from left to right over a record that starts with its
 * defaults, so an empty list means a plain run in ".". Help, version and the first error end the
 * walk at once, and later arguments are not looked at. Nothing is printed and no directory is
 * touched here; the result is only returned.
 */
#include "host/terminal/CommandLine.h"

namespace zpa::terminal {

// The record is filled in place, so a later option overrides an earlier one: "--init a --dir b"
// keeps the action INIT but ends with the directory "b".
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine cl;
  // FAIL replaces an earlier INIT, while the other fields keep what was parsed so far. The lambda
  // returns a copy of cl, so a call can stand directly in a return statement.
  auto fail = [&cl](std::string message) {
    cl.action = CommandLine::Action::FAIL;
    cl.error = std::move(message);
    return cl;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a == "-h" || a == "--help") {
      cl.action = CommandLine::Action::HELP;
      return cl;
    }
    if (a == "-V" || a == "--version") {
      cl.action = CommandLine::Action::VERSION;
      return cl;
    }
    if (a == "-m" || a == "--mono") {
      cl.monochrome = true;
    } else if (a == "-d" || a == "--dir") {
      // The next argument is the value whatever it looks like: "--dir --mono" names a directory
      // "--mono". The bound is checked before ++i steps onto the value, which also keeps the loop
      // from reading it as an option.
      if (i + 1 >= arguments.size()) return fail("Option „" + a + "“ braucht ein Verzeichnis");
      cl.directory = arguments[++i];
      // "--dir ." leaves the same text as the default, so only this flag tells the two apart.
      cl.directoryGiven = true;
    } else if (a.rfind("--dir=", 0) == 0) {
      // 6 is the length of "--dir=": "--dir=/tmp/x" gives "/tmp/x", and "--dir=" alone gives an
      // empty name, refused after the chain.
      cl.directory = a.substr(6);
      cl.directoryGiven = true;
    } else if (a == "--init") {
      if (i + 1 >= arguments.size()) return fail("Option „--init“ braucht ein Verzeichnis");
      cl.action = CommandLine::Action::INIT;
      cl.directory = arguments[++i];
      cl.directoryGiven = true;
    } else if (a.rfind("--init=", 0) == 0) {
      cl.action = CommandLine::Action::INIT;
      cl.directory = a.substr(7);
      cl.directoryGiven = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // A single "-" is too short for this branch and counts as a surplus argument. Short options
      // cannot be joined: "-mh" ends here.
      return fail("unbekannte Option „" + a + "“");
    } else {
      return fail("überflüssiges Argument „" + a + "“");
    }
    // The default "." is not empty, so only an empty value given to --dir or --init, in either
    // spelling, fails here.
    if (cl.directory.empty()) return fail("das Verzeichnis darf nicht leer sein");
  }
  return cl;
}

std::string helpText() {
  return "Aufruf: zpaprg [OPTION]...\n"
         "zPA 2.14, das Büroprogramm im Terminal: Briefe mit Adressen, Artikeln und\n"
         "Textbausteinen schreiben, speichern und drucken.\n"
         "\n"
         "  -d, --dir VERZ   Datenverzeichnis; ohne --dir gilt ZPA_DIR, sonst das\n"
         "                   aktuelle Verzeichnis\n"
         "      --init VERZ  ein neues Datenverzeichnis anlegen (Bildschirmseiten,\n"
         "                   CONFIG.ZPA mit leeren Standarddateien, STANDARD.TAB) und\n"
         "                   beenden; ein Verzeichnis mit zPA-Dateien bleibt unberührt\n"
         "  -m, --mono       wie am Monochrom-Bildschirm arbeiten (so auch ohne Farben)\n"
         "  -h, --help       diese Hilfe anzeigen und beenden\n"
         "  -V, --version    die Version anzeigen und beenden\n"
         "\n"
         "Umgebung:\n"
         "  ZPA_DIR          Datenverzeichnis, wenn --dir fehlt\n"
         "  ZPA_PRINTER      wohin Ausdrucke gehen (der Nadeldrucker wird als PDF gedruckt):\n"
         "                     pdf:VERZ          jeder Ausdruck eine neue PDF-Datei in VERZ\n"
         "                     lp, lp:SCHLANGE   jeder Ausdruck ein PDF-Druckauftrag\n"
         "                     lp-raw, lp-raw:SCHLANGE  Druckaufträge mit den Bytes, wie sie\n"
         "                                       sind (für einen echten Nadeldrucker)\n"
         "                     ein Druckergerät (z. B. /dev/usb/lp0) oder eine andere Datei:\n"
         "                                       die Bytes, wie sie sind (Datei: angehängt)\n"
         "                   ohne Angabe PDF-Aufträge an den Standard-Drucker, wenn es einen\n"
         "                   gibt, sonst DRUCK001.PDF, DRUCK002.PDF … im Datenverzeichnis\n"
         "  ZPA_PAPER        Papier der PDF-Ausdrucke: a4 (Vorgabe) oder letter\n"
         "  ESCDELAY         Millisekunden, nach denen Esc allein gilt (Vorgabe 75)\n"
         "  TERM             Terminaltyp; ohne terminfo-Eintrag gilt xterm-256color\n"
         "\n"
         "Das Terminal braucht mindestens 80 × 25 Zeichen.\n"
         "Geht das Terminal verloren oder kommt SIGTERM, wird ein geänderter Text als\n"
         "NOTFALL.TXT im Datenverzeichnis gesichert.\n"
         "\n"
         "Kann das Programm nicht starten, nennt nach der Startfehler-Seite eine Zeile\n"
         "auf der Standardfehlerausgabe die Ursache.\n"
         "Rückgabewert: 0 nach dem Programmende, 1 wenn das Programm nicht starten kann,\n"
         "2 bei falschen Angaben, 128 + Signalnummer nach einem Signal (129 nach dem\n"
         "Auflegen, 143 nach SIGTERM).\n";
}

// The version number also stands in helpText; the two must change together.
std::string versionText() {
  return "zpaprg (zPA) 2.14\n";
}

}  // namespace zpa::terminal
