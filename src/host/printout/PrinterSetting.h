#pragma once
// Reading the setting ZPA_PRINTER: which kind of destination a value names
// and where it points. The words (pdf:, lp, lp:, lp-raw, lp-raw:) are taken
// in any case; what follows them stays as it is written. PrintDestination.h
// lists the forms; an unset or empty value is its business (it asks the
// spooler for a default), not this file's.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/printout/PrintedPage.h"

namespace zpa {

enum class PrinterKind {
  DEVICE,
  RAW_SPOOLER,
  FILE,
  PDF_SPOOLER,
  PDF_DIRECTORY,
  PDF_DATA_DIRECTORY,
  SPOOLER_SILENT,  // unset, and lpstat did not answer: where() is the data directory
  INVALID
};

// What a value of ZPA_PRINTER names.
struct PrinterTarget {
  PrinterKind kind = PrinterKind::INVALID;
  std::string where;    // the device or file path, the directory, or the queue ("" for the default)
  std::string problem;  // INVALID: why (German, UTF-8, for a start-up message)
};

// value: a ZPA_PRINTER that is set and not empty.
PrinterTarget printerTarget(std::string_view value);

// The paper of a ZPA_PAPER value: unset or empty is A4; nothing for a value not known.
std::optional<Paper> paperFromSetting(std::optional<std::string_view> setting);

// True when a queue name may be passed to lp: letters, digits and . _ - @,
// not starting with "-".
bool validQueueName(std::string_view queue);

// path made absolute and normal, as text; path as it is when that fails.
std::string absolutePathText(const std::filesystem::path& path);

}  // namespace zpa
