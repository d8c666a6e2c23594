/*
 * Reads the command line into a Job and hands it to the function that does the work. runDataTool
 * goes through the arguments once, collecting options in the Job and everything else in a list of
 * words, and only then looks at which command the words name. Flags beside the Job remember which
 * options were given, so that an option that does not fit the command can be refused. The refusals
 * stand before the call of the job; each goes through usage() and ends with status 2, so a job
 * does not start on a command line refused here.
 */
#include "daten/DataTool.h"

#include <cctype>
#include <optional>
#include <vector>

#include "daten/Commands.h"
#include "daten/RecordLayout.h"

namespace zpa::daten {

namespace {

constexpr std::string_view VERSION_TEXT = "zpa-daten (zPA) 2.14\n";

int usage(std::ostream& err, std::string_view problem) {
  // The status is returned as well as the message written, so that a caller can refuse and leave
  // in one statement.
  err << "zpa-daten: " << problem << "\nWeitere Informationen mit „zpa-daten --help“.\n";
  return EXIT_USAGE;
}

// A hint, not a refusal: the program asks for names of at most eight
// characters before the extension.
void checkDosName(std::string_view path, std::ostream& err) {
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.find('.');
  const std::size_t base = dot == std::string_view::npos ? name.size() : dot;
  // The base name runs to the first dot after the last slash. "/tmp/ADRESSEN.ADR" has a base of 8
  // and passes silently, "KUNDENLISTE.ADR" has 11 and gets the hint, and ".ADR" has 0 and gets it
  // too. The caller goes on in either case.
  if (base == 0 || base > 8 || name.find(' ') != std::string_view::npos) {
    err << "zpa-daten: Hinweis: zPA öffnet nur Namen aus höchstens acht Zeichen, einem Punkt und der Endung; "
           "„"
        << name << "“ ist im Programm nicht zu wählen\n";
  }
}

// convert ALT.ADR NEU.ADR: both address files, the new one a new name.
int convert(const std::vector<std::string_view>& words, Job& job, bool otherOptions, std::ostream& err) {
  // words still begins with "convert" itself, hence three words for two files.
  if (words.size() != 3) return usage(err, "convert braucht die alte Adressdatei und den Namen der neuen");
  if (otherOptions || job.standardRecord) return usage(err, "convert kennt nur --force");
  for (const std::string_view file : {words[1], words[2]}) {
    // Both names are checked before the Job is filled, so a wrong ending of either file stops the
    // command before the hint about the name is given.
    if (kindOfFile(file) != RecordKind::ADDRESS)
      return usage(err, "„" + std::string(file) + "“: convert stellt nur Adressdateien (.ADR) um");
  }
  job.input = std::string(words[1]);
  job.output = std::string(words[2]);
  checkDosName(job.output.string(), err);
  return convertAddresses(job, err);
}

}  // namespace

std::string helpText() {
  // The literals join into one string, so each line needs its own \n. The text is not derived from
  // the option loop in runDataTool: an option added or renamed there has to be changed here by
  // hand.
  return "Aufruf: zpa-daten BEFEHL ...\n"
         "Bringt die Daten von zPA in andere Programme und zurück. Es schreibt nur die\n"
         "eine Datei, die es schreiben soll, und die erst, wenn sie vollständig ist.\n"
         "\n"
         "  zpa-daten export DATEI.ADR|.ART|.TBS [--format csv|tabelle|vcard]\n"
         "                   [--standard] [-o DATEI]\n"
         "      eine Satzdatei als CSV (UTF-8, Kopfzeile mit den Feldnamen), als CSV für\n"
         "      eine deutsche Tabellenkalkulation oder eine Adressdatei als vCard 4.0\n"
         "  zpa-daten import DATEI.csv|.vcf NEU.ADR|.ART|.TBS [--standard]\n"
         "                   [--separator Z] [--encoding KODIERUNG] [--column SPALTE=FELD]...\n"
         "                   [--plz 4|5]\n"
         "      eine neue Satzdatei aus einer CSV-Datei oder eine Adressdatei aus vCards\n"
         "      (2.1, 3.0, 4.0; am Inhalt erkannt; - liest die Standardeingabe)\n"
         "  zpa-daten convert ALT.ADR NEU.ADR\n"
         "      eine Adressdatei mit vierstelligen Postleitzahlen als neue Datei mit\n"
         "      Platz für fünf Ziffern; die alte bleibt, wie sie ist\n"
         "  zpa-daten text export DATEI.TXT [--no-ruler] [-o DATEI]\n"
         "      einen Text als UTF-8 mit Linux-Zeilenenden\n"
         "  zpa-daten text import DATEI NEU.TXT [--no-ruler]\n"
         "      einen UTF-8-Text als zPA-Text (höchstens 68 Zeilen zu 80 Zeichen)\n"
         "\n"
         "  -f, --format FORMAT  csv (Vorgabe), tabelle (\";\", Dezimalkomma, UTF-8 mit\n"
         "                       BOM) oder vcard (nur Adressen)\n"
         "      --separator Z    das Trennzeichen der CSV-Datei: , ; oder tab (Vorgabe:\n"
         "                       aus der ersten Zeile erkannt)\n"
         "      --encoding K     utf-8 oder windows-1252 (Vorgabe: erkannt)\n"
         "      --column S=F     die Spalte S (Name oder Nummer) füllt das Feld F;\n"
         "                       S= übergeht die Spalte\n"
         "  -s, --standard       der Standardsatz ist die erste Datenzeile (beim Export\n"
         "                       und beim Import)\n"
         "      --plz 4|5        Postleitzahlen der neuen Adressdatei: vier Ziffern wie\n"
         "                       unter DOS oder fünf (Vorgabe: wie ZPA.INI im Verzeichnis\n"
         "                       der neuen Datei, sonst vier)\n"
         "  -n, --no-ruler       die Linealzeile eines Textes weglassen\n"
         "  -o, --output DATEI   hierhin schreiben statt auf die Standardausgabe\n"
         "      --force          eine vorhandene Zieldatei ersetzen\n"
         "  -h, --help           diese Hilfe anzeigen\n"
         "  -V, --version        die Version anzeigen\n"
         "\n"
         "Meldungen (gekürzte Werte, ersetzte Zeichen, Postleitzahlen, die nicht vier\n"
         "oder fünf Ziffern haben, unlesbare Zeilen) stehen mit Datensatz, Zeile und\n"
         "Spalte auf der Standardfehlerausgabe.\n"
         "Rückgabewert: 0 erledigt (auch mit Meldungen), 1 nichts geschrieben,\n"
         "2 falscher Aufruf.\n";
}

int runDataTool(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err) {
  std::vector<std::string_view> words;
  Job job;
  // The Job alone cannot show whether an option was given: --format csv leaves the same value as
  // no --format at all, yet a text command has to refuse the first. The flags below keep that
  // difference until the command is known.
  bool formatGiven = false;
  bool optionsEnded = false;
  bool rulerGiven = false;
  bool outputGiven = false;
  bool csvInputGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view a = arguments[i];
    // A lone "-" is a word because it names standard input. After "--" every argument is a word,
    // which is how a file whose name begins with "-" can be given.
    if (optionsEnded || a == "-" || !a.starts_with("-")) {
      words.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    std::optional<std::string_view> attached;
    if (a.starts_with("--")) {
      // Split at the first "=", so --column=Name=Ort leaves "Name=Ort" as the value, which the
      // --column branch splits again.
      if (const auto equals = a.find('='); equals != std::string_view::npos) {
        attached = a.substr(equals + 1);
        a = a.substr(0, equals);
      }
    } else if (a.size() > 2 && (a[1] == 'o' || a[1] == 'f')) {
      // -oFILE, -fvcard: a short option's value joined to it, as getopt takes it.
      attached = a.substr(2);
      a = a.substr(0, 2);
    }
    // Gives the joined value or else takes the next argument, moving i past it, even if that
    // argument begins with "-". An option must therefore call it just once; a second call would
    // take the following argument as well.
    auto value = [&]() -> std::optional<std::string_view> {
      if (attached) return attached;
      if (i + 1 >= arguments.size()) return std::nullopt;
      return arguments[++i];
    };
    // Help and version answer at once, and arguments behind them are not looked at. A wrong option
    // in front of them has already ended the run.
    if (a == "-h" || a == "--help") {
      out << helpText();
      return EXIT_DONE;
    }
    if (a == "-V" || a == "--version") {
      out << VERSION_TEXT;
      return EXIT_DONE;
    }
    if (a == "-f" || a == "--format") {
      // A missing value needs no case of its own: an empty optional equals none of the names and
      // so ends in the refusal below. --separator and --plz rest on the same comparison.
      const auto v = value();
      if (v == "csv") {
        job.format = Format::CSV;
      } else if (v == "vcard") {
        job.format = Format::VCARD;
      } else if (v == "tabelle") {
        job.format = Format::SPREADSHEET;
      } else {
        return usage(err, "--format kennt csv, tabelle und vcard");
      }
      formatGiven = true;
    } else if (a == "--separator") {
      const auto v = value();
      if (v == ",") {
        job.separator = U',';
      } else if (v == ";") {
        job.separator = U';';
      } else if (v == "tab" || v == "\t") {
        job.separator = U'\t';
      } else {
        return usage(err, "--separator kennt „,“, „;“ und „tab“");
      }
      csvInputGiven = true;
    } else if (a == "--encoding") {
      std::string v(value().value_or(""));
      // std::tolower is defined only for values of unsigned char and EOF, so a byte above 127 must
      // not reach it as a negative char.
      for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (v == "utf-8" || v == "utf8") {
        job.encoding = TextEncoding::UTF8;
      } else if (v == "windows-1252" || v == "cp1252" || v == "latin-1" || v == "latin1" ||
                 v == "iso-8859-1") {
        // The Latin-1 names are taken as Windows-1252, which has the same printable characters and
        // puts further ones where ISO 8859-1 has control codes.
        job.encoding = TextEncoding::WINDOWS_1252;
      } else {
        return usage(err, "--encoding kennt utf-8 und windows-1252");
      }
      csvInputGiven = true;
    } else if (a == "--column") {
      const auto v = value();
      // Split at the last "=", so a column's name may itself contain one: "A=B=Ort" is column
      // "A=B" for the field "Ort". "Firma=" gives an empty field, which means that the column is
      // passed over. An "=" in front leaves no column and is refused.
      const auto equals = v ? v->rfind('=') : std::string_view::npos;
      if (equals == std::string_view::npos || equals == 0)
        return usage(err, "--column braucht SPALTE=FELD (oder SPALTE= zum Übergehen)");
      job.columns.push_back({std::string(v->substr(0, equals)), std::string(v->substr(equals + 1))});
      csvInputGiven = true;
    } else if (a == "-o" || a == "--output") {
      const auto v = value();
      if (!v || v->empty()) return usage(err, "-o braucht einen Dateinamen");
      // "-o -" is standard output, as without -o.
      job.output = *v == "-" ? std::string() : std::string(*v);
      // Needed beside job.output, which "-o -" leaves empty: import has to refuse that form too.
      outputGiven = true;
    } else if (a == "--plz") {
      const auto v = value();
      if (v != "4" && v != "5") return usage(err, "--plz kennt 4 und 5");
      job.postcodeDigits = *v == "5" ? 5 : 4;
    } else if ((a == "-s" || a == "--standard") && !attached) {
      job.standardRecord = true;
    } else if ((a == "-n" || a == "--no-ruler") && !attached) {
      job.ruler = false;
      rulerGiven = true;
    } else if (a == "--force" && !attached) {
      job.replace = true;
    } else {
      // Reports the argument as it was typed, since a may have lost its joined value by now. i
      // still points at it, because no branch before this one has called value().
      return usage(err, "unbekannte Option „" + std::string(arguments[i]) + "“");
    }
  }
  if (words.empty())
    return usage(err, "welcher Befehl? export, import, convert, text export oder text import");
  // Checked while words[0] is still the first word, so that "text import" with --plz is refused as
  // well; whether the new file is an address file is checked further down.
  if (job.postcodeDigits != 0 && words[0] != "import")
    return usage(err, "--plz gilt nur für import in eine Adressdatei");
  if (words[0] == "convert") return convert(words, job, formatGiven || rulerGiven || outputGiven, err);

  const bool textCommand = words[0] == "text";
  // With "text" taken off, both families of commands have export or import in front, and once that
  // is removed too, words holds file names only.
  if (textCommand) words.erase(words.begin());
  if (words.empty()) return usage(err, "text braucht export oder import");
  const std::string_view command = words[0];
  words.erase(words.begin());
  if (command != "export" && command != "import")
    return usage(err, "unbekannter Befehl „" + std::string(command) + "“");
  const bool exporting = command == "export";
  const std::size_t wanted = exporting ? 1 : 2;
  if (words.size() != wanted) {
    return usage(err, exporting ? "export braucht genau eine Eingabedatei"
                                : "import braucht die Eingabedatei und die neue Datei");
  }
  if (!exporting && outputGiven)
    return usage(err, "import schreibt die zweite Datei; -o gilt nur für export");
  job.input = std::string(words[0]);
  // For an export job.output keeps what -o set, or stays empty for standard output.
  if (!exporting) job.output = std::string(words[1]);
  if (exporting && job.input == "-") return usage(err, "export liest eine Datei, nicht die Standardeingabe");

  // Texts branch off before the ending is looked at, since they are not record files and
  // kindOfFile decides only between those.
  if (textCommand) {
    if (formatGiven || job.standardRecord || csvInputGiven)
      return usage(err, "--format, --standard, --separator, --encoding und --column gelten nicht für Texte");
    if (!exporting) checkDosName(job.output.string(), err);
    return exporting ? exportText(job, err) : importText(job, err);
  }
  if (rulerGiven) return usage(err, "--no-ruler gilt nur für Texte");
  // The record file is the input of an export but the output of an import; its ending decides the
  // kind of record in both directions.
  const std::string recordFile = exporting ? job.input.string() : job.output.string();
  const auto kind = kindOfFile(recordFile);
  if (!kind) return usage(err, "„" + recordFile + "“: die Endung muss .ADR, .ART oder .TBS sein");
  if (job.postcodeDigits != 0 && *kind != RecordKind::ADDRESS)
    return usage(err, "--plz gilt nur für import in eine Adressdatei");
  // Only the export chooses a form here. An import is refused with --format vcard even for an
  // address file, because vCards are recognised by their content.
  if (job.format == Format::VCARD && (!exporting || *kind != RecordKind::ADDRESS)) {
    return usage(err, "vCard gibt es nur für den Export von Adressdateien (.ADR)");
  }
  if (!exporting && job.format == Format::SPREADSHEET) {
    return usage(err, "--format tabelle gilt für den Export; der Import liest beide Formen");
  }
  if (exporting && csvInputGiven)
    return usage(err, "--separator, --encoding und --column gelten für den Import");
  // Given last, so that a command line that is refused does not also bring the hint. An export
  // gets none, as its output is not a record file.
  if (!exporting) checkDosName(recordFile, err);
  return exporting ? exportRecords(job, err) : importRecords(job, err);
}

}  // namespace zpa::daten
