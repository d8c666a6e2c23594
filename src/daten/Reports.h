#pragma once
// What zpa-daten says on standard error: each line names the file it is about.
// The phrases that several jobs use are made here.

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "daten/StandIn.h"

namespace zpa::daten {

class Reports {
 public:
  Reports(std::ostream& err, std::string source) : err_(err), source_(std::move(source)) {}
  void operator()(std::string_view text) { err_ << "zpa-daten: " << source_ << ": " << text << '\n'; }

 private:
  std::ostream& err_;
  std::string source_;
};

// The name an import's reports give its input: "-" is "(Standardeingabe)".
std::string inputName(const std::filesystem::path& input);

// „text“
std::string quote(std::string_view utf8Text);
// "1 Satz", "2 Sätze".
std::string counted(long long n, std::string_view one, std::string_view more);
// "Standardsatz", "Datensatz 3" for the record numbers of a file.
std::string recordName(long n);
// What a report says of a character that code page 437 lacks, and what took its place.
std::string missingCharacter(std::u32string_view source, const Cp437Char& written);

// The end of an import that writes nothing: said of the target; the exit status.
int importWroteNothing(Reports& target);
// The end of an export cut short; standard output may already hold a part.
int exportStopped(Reports& target, bool toStandardOutput);

}  // namespace zpa::daten
