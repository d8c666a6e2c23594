/*
 * Turns the command line of the replay tool into an OptionsResult in one pass from left to right.
 * The value parsers, count and calendarDay, answer with nothing when a text does not fit, and
 * parseOptions makes an error message out of that. A --printer value is first sorted into
 * destination form or plain file path, and only the forms are checked further. Read error, help
 * and version before the options: a pass that stops early leaves the options filled only as far as
 * it got.
 */
#include "host/replay/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "host/printout/PrintDestination.h"
#include "platform/DosDate.h"

namespace zpa::replay {

namespace {

// Takes a whole number of zero or more that fills the text: "512" gives 512, while "", "-5", "+5"
// and "12x" give nothing.
std::optional<long> count(std::string_view text) {
  long value = 0;
  // from_chars would accept a leading minus, so the first character has to be a digit; this keeps
  // negative numbers from every caller.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for long is reported in ec; text left over after the digits shows in end.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<CalendarDay> calendarDay(std::string_view text) {
  // The length is tested first, which keeps the two index accesses and the substr calls below
  // inside the text. It also makes leading zeros necessary: "1990-1-5" is refused.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = count(text.substr(0, 4));
  const auto month = count(text.substr(5, 2));
  const auto day = count(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  CalendarDay date{static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day)};
  // count only proves that the fields are digits; a day such as 1990-02-31 has to be caught here.
  if (!DosDate::valid(date.year, date.month, date.day)) return std::nullopt;
  return date;
}

// A --printer value that names a destination of its own rather than a file.
// The forms' words in lower case (they are taken in any case, as ZPA_PRINTER's
// are), what follows them as it is.
std::string formWords(std::string_view value) {
  // Without a colon find returns npos, and min turns that into the whole length, so "LP" becomes
  // "lp".
  std::string words(value.substr(0, std::min(value.find(':'), value.size())));
  for (char& c : words) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Lowering keeps the length, so words.size() is still the place of the colon: "PDF:Out/Dir"
  // becomes "pdf:Out/Dir" and the directory keeps its case.
  return words + std::string(value.substr(words.size()));
}

// The colon belongs to the test: "pdf" alone, "lpt.txt" or "/dev/lp0" match no form and are taken
// as files to append to.
bool isDestinationForm(std::string_view setting) {
  const std::string value = formWords(setting);
  return value == "lp" || value == "lp-raw" || value.starts_with("lp:") || value.starts_with("lp-raw:") ||
         value.starts_with("pdf:");
}

// Why a destination form is refused, or nothing.
std::optional<std::string> destinationProblem(std::string_view setting) {
  const std::string value = formWords(setting);
  if (value.starts_with("pdf:")) {
    // Four characters are just "pdf:" with nothing behind it.
    if (value.size() == 4) return "--printer pdf: needs the directory for the PDF files";
    return std::nullopt;
  }
  const auto colon = value.find(':');
  // "lp" and "lp:" both pass, as neither names a queue that could be checked.
  if (colon == std::string_view::npos || colon + 1 == value.size()) return std::nullopt;
  if (!validQueueName(value.substr(colon + 1)))
    return "--printer: the queue name \"" + std::string(value.substr(colon + 1)) +
           "\" is not allowed (letters, digits and . _ - @, not starting with -)";
  return std::nullopt;
}

}  // namespace

// The defaults and exit codes in this text are written out by hand; they have to agree with the
// initial values in ReplayOptions and the EXIT_ constants of the replay run.
std::string usageText() {
  return "Usage: zpa-replay [options] SCRIPT      (SCRIPT \"-\" reads standard input)\n"
         "  --dir DIR               data directory (default: the current directory)\n"
         "  --date YYYY-MM-DD       DOS date at start (default: today)\n"
         "  --mono                  monochrome adapter (default: colour)\n"
         "  --printer FILE          the printer's bytes are appended to FILE (default: discarded)\n"
         "  --printer pdf:DIR       the dot-matrix printer as PDF: each printout a new file in DIR\n"
         "  --printer lp[:QUEUE]    each printout one PDF job of the print spooler\n"
         "  --printer lp-raw[:QUEUE]  each printout and control string one raw spooler job\n"
         "  --paper a4|letter       paper of the PDF printouts (default a4)\n"
         "  --printer-status N      status byte of every printer status port (default 223)\n"
         "  --printer-fail-after N  printer output fails with a device error after N bytes\n"
         "  --write-protect         every write to the disk fails as on a write-protected disk\n"
         "  --disk-full-after N     the disk accepts N more bytes, then reports it is full\n"
         "  --no-loader             start without the resident loader (vector 0x60 not prepared)\n"
         "  --attrs                 snapshots also show the attribute bytes\n"
         "  --out FILE              snapshots and events go to FILE (default: standard output)\n"
         "  --help, --version       show this help or the version and stop\n"
         "exit status: 0 the program ended by itself; 3 the script ran out first; 2 bad script or option, or "
         "the data directory in use by another program\n";
}

// Stops at the first argument it refuses, so one error is reported even if several are wrong. The
// date is set to today beforehand and only replaced by a valid --date.
OptionsResult parseOptions(std::span<const std::string_view> arguments, CalendarDay today) {
  OptionsResult result;
  ReplayOptions& o = result.options;
  o.date = today;
  bool haveScript = false;
  bool optionsEnded = false;

  auto refuse = [&result](std::string message) {
    result.error = std::move(message);
    return result;
  };

  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // Only two dashes make an option. A lone "-" and even "-x" count as the script, and after "--"
    // so does a name like "--odd".
    if (optionsEnded || argument == "-" || !argument.starts_with("--")) {
      if (haveScript) return refuse("more than one script given: " + std::string(argument));
      o.script = std::string(argument);
      haveScript = true;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = argument;
    std::optional<std::string_view> attached;
    // Cut at the first "=", so the value may contain more of them: "--out=a=b" gives the name
    // --out and the value "a=b".
    if (const auto equals = argument.find('='); equals != std::string_view::npos) {
      name = argument.substr(0, equals);
      attached = argument.substr(equals + 1);
    }
    // The option's value: after "=" or the next argument.
    auto value = [&]() -> std::optional<std::string_view> {
      if (attached) return attached;
      if (i + 1 >= arguments.size()) return std::nullopt;
      // Moves the loop's index on, so the value is not read again as an argument of its own. It
      // must therefore be called at most once per option.
      return arguments[++i];
    };

    // Returns at once, without asking for a script or looking at later arguments; an error further
    // left has already been reported. With "=" attached, the name falls through to the unknown
    // options.
    if (name == "--help" && !attached) {
      result.help = true;
      return result;
    }
    if (name == "--version" && !attached) {
      result.version = true;
      return result;
    }
    if (name == "--mono" || name == "--attrs" || name == "--write-protect" || name == "--no-loader") {
      if (attached) return refuse(std::string(name) + " takes no value");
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
    // The flags have been dealt with above, so only names that take a value, or unknown ones, get
    // here and may use up the next argument.
    const auto v = value();
    if (name == "--dir" || name == "--printer" || name == "--out") {
      if (!v || v->empty()) return refuse(std::string(name) + " needs a path");
      if (name == "--dir") o.directory = std::filesystem::path(*v);
      if (name == "--printer") {
        if (isDestinationForm(*v)) {
          if (auto problem = destinationProblem(*v)) return refuse(*problem);
          o.printerSetting = std::string(*v);
          // File and setting exclude each other. Without the reset, "--printer a.prn --printer lp"
          // would leave both set, and the host would send the bytes to both.
          o.printerFile.reset();
        } else {
          o.printerFile = std::filesystem::path(*v);
          o.printerSetting.reset();
        }
      }
      if (name == "--out") o.outFile = std::filesystem::path(*v);
    } else if (name == "--date") {
      const auto date = v ? calendarDay(*v) : std::nullopt;
      if (!date) {
        return refuse("--date needs a day DOS accepts, written YYYY-MM-DD (1980-01-01 to 2099-12-31)");
      }
      o.date = *date;
    } else if (name == "--paper") {
      const auto paper = v ? PrintDestination::paperFromSetting(*v) : std::nullopt;
      // paperFromSetting takes an empty text as A4, so "--paper=" is refused separately. With no
      // value at all paper is empty too, and v is not dereferenced.
      if (!paper || v->empty()) return refuse("--paper needs a4 or letter");
      o.paper = *paper;
    } else if (name == "--printer-status") {
      const auto n = v ? count(*v) : std::nullopt;
      // count gives no negative numbers, so the upper end of the byte is the only limit left to
      // test.
      if (!n || *n > 255) return refuse("--printer-status needs a status byte 0-255");
      o.printerStatus = static_cast<int>(*n);
    } else if (name == "--printer-fail-after" || name == "--disk-full-after") {
      const auto n = v ? count(*v) : std::nullopt;
      // Zero is a valid count: with --printer-fail-after 0 the first byte sent to the printer
      // already fails.
      if (!n) return refuse(std::string(name) + " needs a number of bytes");
      (name == "--disk-full-after" ? o.diskFullAfter : o.printerFailAfter) = *n;
    } else {
      return refuse("unknown option " + std::string(name));
    }
  }
  if (!haveScript) return refuse("no script given");
  return result;
}

}  // namespace zpa::replay
