#pragma once
// A record file as the office program will find it: read whole while no change
// of the program runs, and when a crash cut a change short, with that change's
// old bytes put back in memory from its journal (nothing is written: the file
// is put right when the program next opens it). A journal the program would
// not apply leaves it unknown whether the file is whole: then nothing is read.

#include <filesystem>

#include "daten/InputFile.h"
#include "daten/Reports.h"

namespace zpa::daten {

// in, opened from path, as such a reading; standard input and what is no
// regular file as they are. Nothing, reported, when the file cannot be trusted.
InputFile asTheProgramFindsIt(InputFile in, const std::filesystem::path& path, int recordLength,
                              Reports& report);

}  // namespace zpa::daten
