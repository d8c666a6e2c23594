#pragma once
// The title of a print job and of a PDF document, which the spooler shows in
// its queue: "zPA: BRIEF.TXT, Ausdruck vom 24.12.2026 14:05".

#include <string>
#include <string_view>

namespace zpa {

class JobTitle {
 public:
  // The text file the next jobs come from (CP437). Empty keeps the last one:
  // a control string, or a text without a name, is taken as part of it.
  void name(std::string_view textFile);
  // The title at this minute; without a text file only the date and time.
  std::string now() const;

 private:
  std::string textFile_;  // UTF-8
};

}  // namespace zpa
