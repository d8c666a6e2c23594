/*
 * Reads the command line of the replay program in one pass from left to right and fills
 * ReplayOptions, or stops at the first mistake with a German message. Values are checked for their
 * form only; no file is opened and no printer is asked. A repeated option overrides its earlier
 * value, and --help or --version ends the reading at once. What depends on several options
 * together, such as whether a script is needed, is decided after the loop, because options and
 * script may come in any order.
 */
#include "host/replay/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "host/printout/PrintDestination.h"
#include "platform/DosDate.h"

namespace zpa::replay {

namespace {

// Takes plain decimal digits only. The check of the first character keeps out "-5", which
// from_chars would accept; "12x" fails because the reading stops before the end, and a number too
// large for long fails through ec.
std::optional<long> count(std::string_view text) {
  long value = 0;
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<CalendarDay> calendarDay(std::string_view text) {
  // The fixed length demands leading zeros: "1990-1-1" has 8 characters and is refused. The
  // positions used below rely on this check.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = count(text.substr(0, 4));
  const auto month = count(text.substr(5, 2));
  const auto day = count(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  CalendarDay date{static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day)};
  if (!DosDate::valid(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

// A --printer value that names a destination of its own rather than a file.
// The forms' words in lower case (they are taken in any case, as ZPA_PRINTER's
// are), what follows them as it is.
std::string formWords(std::string_view value) {
  // Without a colon find gives npos, and min turns that into the whole length. "LP-RAW:Buero"
  // becomes "lp-raw:Buero"; a path without a colon is lowered entirely, which does no harm as the
  // result only serves for comparing and for messages.
  std::string words(value.substr(0, std::min(value.find(':'), value.size())));
  for (char& c : words) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return words + std::string(value.substr(words.size()));
}

bool isDestinationForm(std::string_view setting) {
  const std::string value = formWords(setting);
  // The words need an exact end or a colon, so "lp.txt" and a bare "pdf" remain file names.
  return value == "lp" || value == "lp-raw" || value.starts_with("lp:") || value.starts_with("lp-raw:") ||
         value.starts_with("pdf:");
}

// Why a destination form is refused, or nothing.
std::optional<std::string> destinationProblem(std::string_view setting) {
  // Expects a value that isDestinationForm has accepted; in any other path the text after a colon
  // would be judged as a queue name.
  const std::string value = formWords(setting);
  if (value.starts_with("pdf:")) {
    if (value.size() == 4) return "--printer pdf: braucht das Verzeichnis für die PDF-Dateien";
    return std::nullopt;
  }
  const auto colon = value.find(':');
  // "lp", "lp-raw" and the same with a bare colon name no queue and mean the default destination,
  // so there is nothing to check.
  if (colon == std::string_view::npos || colon + 1 == value.size()) return std::nullopt;
  if (!validQueueName(value.substr(colon + 1)))
    return "--printer: der Name der Druckerwarteschlange „" + std::string(value.substr(colon + 1)) +
           "“ ist nicht erlaubt (nur Buchstaben, Ziffern und . _ - @, nicht - am Anfang)";
  return std::nullopt;
}

}  // namespace

// This text is separate from the parsing, so an option added to or changed in parseOptions needs
// its lines here as well.
std::string usageText() {
  return "Aufruf: zpa-replay [OPTION]... SKRIPT\n"
         "zPA 2.14 ohne Terminal, von einem Tastenskript gesteuert: tippt die Tasten aus\n"
         "SKRIPT (- liest die Standardeingabe) und schreibt Abzüge des Bildschirms und\n"
         "Ereignisse.\n"
         "\n"
         "  --dir VERZ              Datenverzeichnis (Vorgabe: das aktuelle Verzeichnis)\n"
         "  --date JJJJ-MM-TT       DOS-Datum beim Start (Vorgabe: heute)\n"
         "  --mono                  Monochrom-Bildschirm (Vorgabe: farbig)\n"
         "  --printer DATEI         die Bytes des Druckers an DATEI anhängen (Vorgabe:\n"
         "                          verworfen)\n"
         "  --printer pdf:VERZ      der Nadeldrucker als PDF: jeder Ausdruck eine neue\n"
         "                          Datei in VERZ\n"
         "  --printer lp[:SCHLANGE]\n"
         "                          jeder Ausdruck ein PDF-Druckauftrag\n"
         "  --printer lp-raw[:SCHLANGE]\n"
         "                          jeder Ausdruck und jede Steuerzeichenfolge ein\n"
         "                          Druckauftrag mit den Bytes, wie sie sind\n"
         "  --paper a4|letter       Papier der PDF-Ausdrucke (Vorgabe: a4)\n"
         "  --printer-status N      Statusbyte jedes Drucker-Statusports (Vorgabe: 223)\n"
         "  --printer-fail-after N  nach N Bytes meldet der Drucker einen Gerätefehler\n"
         "  --write-protect         jedes Schreiben auf die Platte scheitert wie bei\n"
         "                          einer schreibgeschützten Diskette\n"
         "  --disk-full-after N     die Platte nimmt noch N Bytes an und ist dann voll\n"
         "  --no-loader             Start ohne das residente Ladeprogramm (Vektor 0x60\n"
         "                          nicht vorbereitet)\n"
         "  --attrs                 die Abzüge zeigen auch die Attributbytes\n"
         "  --out DATEI             Abzüge und Ereignisse in DATEI (Vorgabe: die\n"
         "                          Standardausgabe)\n"
         "  --png BILD              den Bildschirm am Ende als PNG-Bild in die Datei BILD\n"
         "                          zeichnen\n"
         "  --from-snapshot ABZUG --png BILD\n"
         "                          nichts ablaufen lassen: den ersten Abzug der Datei\n"
         "                          ABZUG (mit --attrs geschrieben) als Bild zeichnen\n"
         "  --help                  diese Hilfe anzeigen und beenden\n"
         "  --version               die Version anzeigen und beenden\n"
         "Jede Option nimmt ihren Wert auch nach „=“ (--date=1990-01-01).\n"
         "\n"
         "Rückgabewert: 0 wenn das Programm von selbst geendet hat, 3 wenn das Skript\n"
         "vorher zu Ende war, 2 bei einem fehlerhaften Skript, einer falschen Option oder\n"
         "einem Datenverzeichnis, das ein anderes zPA-Programm gerade benutzt, 1 wenn ein\n"
         "Bild nicht geschrieben werden konnte.\n";
}

// The arguments must begin after the program's own name, since the first element is already read
// as an option or script. today stands as the date unless --date replaces it.
OptionsResult parseOptions(std::span<const std::string_view> arguments, CalendarDay today) {
  OptionsResult result;
  ReplayOptions& o = result.options;
  o.date = today;
  bool haveScript = false;
  bool optionsEnded = false;

  // Returns a copy of the result, so the options read before the mistake are still in it; the
  // caller has to look at error first.
  auto refuse = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // Anything without two leading dashes is the script, so "-x" is a script name too, and "-"
    // stands for standard input. Options may still follow the script.
    if (optionsEnded || argument == "-" || !argument.starts_with("--")) {
      if (haveScript)
        return refuse("überflüssiges Argument „" + std::string(argument) + "“ (nur ein Skript)");
      o.script = std::string(argument);
      haveScript = true;
      continue;
    }
    // From here on even "--mono" is taken as a script name, which allows scripts whose names begin
    // with dashes.
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = argument;
    std::optional<std::string_view> attached;
    // Only the first "=" separates, so "--out=a=b" gives the value "a=b".
    if (const auto equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      attached = argument.substr(equals + 1);
    }
    // The option's value: after "=" or the next argument.
    auto value = [&]() -> std::optional<std::string_view> {
      if (attached) return attached;
      if (i + 1 >= arguments.size()) return std::nullopt;
      // Moving the loop's own index keeps the value from being read again as an argument. The next
      // argument is taken whatever it looks like: "--out --mono" names a file "--mono".
      return arguments[++i];
    };

    // With a value attached, as in "--help=x", this does not match and the option ends as unknown
    // below.
    if (name == "--help" && !attached) {
      result.help = true;
      return result;
    }
    if (name == "--version" && !attached) {
      result.version = true;
      return result;
    }
    // The switches are dealt with before value() is called, since it would swallow the argument
    // after them, often the script.
    if (name == "--mono" || name == "--attrs" || name == "--write-protect" || name == "--no-loader") {
      if (attached) return refuse("Option „" + std::string(name) + "“ hat keinen Wert");
      if (name == "--mono") {
        o.monochrome = true;
      } else if (name == "--attrs") {
        o.attributes = true;
      } else if (name == "--write-protect") {
        o.writeProtect = true;
      } else {
        o.loader = false;
      }
      continue;
    }
    // Called once per option, because each call without an attached value moves the index on.
    const auto v = value();
    if (name == "--dir" || name == "--printer" || name == "--out" || name == "--png" ||
        name == "--from-snapshot") {
      // Covers both a missing next argument and an empty value, as in "--dir=".
      if (!v || v->empty()) return refuse("Option „" + std::string(name) + "“ braucht einen Pfad");
      if (name == "--dir") o.directory = std::filesystem::path(*v);
      if (name == "--printer") {
        if (isDestinationForm(*v)) {
          if (auto problem = destinationProblem(*v)) return refuse(*problem);
          o.printerSetting = std::string(*v);
          // Setting and file exclude each other: the last --printer wins and clears what an
          // earlier one left. The setting is kept as typed, not in the lowered form used for
          // checking.
          o.printerFile.reset();
        } else {
          o.printerFile = std::filesystem::path(*v);
          o.printerSetting.reset();
        }
      }
      if (name == "--out") o.outFile = std::filesystem::path(*v);
      if (name == "--png") o.pngFile = std::filesystem::path(*v);
      if (name == "--from-snapshot") o.fromSnapshot = std::filesystem::path(*v);
    } else if (name == "--date") {
      const auto date = v ? calendarDay(*v) : std::nullopt;
      if (!date) {
        return refuse(
            "Option „--date“ braucht einen Tag, den DOS kennt, als JJJJ-MM-TT (1980-01-01 bis "
            "2099-12-31)");
      }
      o.date = *date;
    } else if (name == "--paper") {
      const auto paper = v ? PrintDestination::paperFromSetting(*v) : std::nullopt;
      // paperFromSetting takes an empty value as A4, which suits an unset environment variable; on
      // the command line "--paper=" is refused, hence the extra check. A paper was found only if v
      // holds a value, so v can be read here.
      if (!paper || v->empty()) return refuse("Option „--paper“ braucht a4 oder letter");
      o.paper = *paper;
    } else if (name == "--printer-status") {
      const auto n = v ? count(*v) : std::nullopt;
      // count never yields a negative number, so only the upper limit of a byte needs checking.
      if (!n || *n > 255) return refuse("Option „--printer-status“ braucht ein Statusbyte von 0 bis 255");
      o.printerStatus = static_cast<int>(*n);
    } else if (name == "--printer-fail-after" || name == "--disk-full-after") {
      const auto n = v ? count(*v) : std::nullopt;
      // 0 is a valid number of bytes here; a missing value, a sign or trailing letters are
      // refused.
      if (!n) return refuse("Option „" + std::string(name) + "“ braucht eine Anzahl Bytes");
      (name == "--disk-full-after" ? o.diskFullAfter : o.printerFailAfter) = *n;
    } else {
      return refuse("unbekannte Option „" + std::string(name) + "“");
    }
  }
  // Drawing from a snapshot replaces the run, so it needs a picture file and must return before
  // the demand for a script below.
  if (o.fromSnapshot) {
    if (!o.pngFile) return refuse("Option „--from-snapshot“ braucht --png BILD für das Bild");
    if (haveScript) return refuse("mit „--from-snapshot“ läuft kein Skript: " + o.script);
    return result;
  }
  if (!haveScript) return refuse("kein Skript angegeben");
  return result;
}

}  // namespace zpa::replay
