#pragma once
// The output side of a job over OutputFile: opening it with its reports,
// writing, and the end with the report of an output that failed.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "daten/OutputFile.h"
#include "daten/Reports.h"

namespace zpa::daten {

// Opens out; false, reported of the target, when it cannot be made. input must
// not be the target (see OutputFile::open).
bool openOutput(OutputFile& out, const std::optional<std::filesystem::path>& input, Reports& target);

bool write(std::FILE* out, std::string_view bytes);

// Puts the output in place when everything was written (ok); the exit status.
int finishExport(OutputFile& out, bool ok, Reports& target);
int finishImport(OutputFile& out, bool ok, Reports& target);

}  // namespace zpa::daten
