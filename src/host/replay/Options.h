#pragma once
// The command line of zpa-replay:
//
//   zpa-replay [OPTION]... SCRIPT      (SCRIPT "-" reads standard input)
//     --dir DIR  --date YYYY-MM-DD  --mono  --printer FILE|pdf:DIR|lp[:QUEUE]|lp-raw[:QUEUE]
//     --paper a4|letter  --printer-status N  --printer-fail-after N  --write-protect
//     --disk-full-after N  --no-loader  --attrs  --out FILE  --png FILE
//   zpa-replay --from-snapshot SNAPSHOT --png FILE   (draws a stored snapshot, runs nothing)
//
// An option's value may also follow an "=" (--date=1990-01-01). Given twice,
// the later one counts.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/printout/PrintedPage.h"

namespace zpa::replay {

struct CalendarDay {
  int year = 1990, month = 1, day = 1;
};

struct ReplayOptions {
  std::filesystem::path directory = ".";
  CalendarDay date;
  bool monochrome = false;
  bool loader = true;
  bool attributes = false;
  bool writeProtect = false;
  std::optional<long> diskFullAfter;
  std::optional<std::filesystem::path> printerFile;  // a plain path: the raw bytes are appended
  std::optional<std::string> printerSetting;         // pdf:DIR, lp, lp:QUEUE, lp-raw, lp-raw:QUEUE
  Paper paper = Paper::A4;
  int printerStatus = 223;
  std::optional<long> printerFailAfter;
  std::optional<std::filesystem::path> outFile;
  std::optional<std::filesystem::path> pngFile;       // the screen at the end as a picture
  std::optional<std::filesystem::path> fromSnapshot;  // draw this snapshot file instead of running
  std::string script;                                 // a path, or "-" for standard input
};

struct OptionsResult {
  ReplayOptions options;
  bool help = false;                 // --help: show the usage and stop
  bool version = false;              // --version: show the version and stop
  std::optional<std::string> error;  // why the command line is refused
};

// arguments without the program name; today is the date when --date is missing.
OptionsResult parseOptions(std::span<const std::string_view> arguments, CalendarDay today);

std::string usageText();

}  // namespace zpa::replay
