// csv_rows FILE: the rows zpa-daten's CSV reader makes of a file, as a JSON
// array of arrays of strings on standard output, so that tests can hold them
// against what other suites say the file holds. Exit 1 with the reader's
// error on standard error.

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "daten/Csv.h"
#include "daten/StandIn.h"

namespace {

std::string jsonString(const std::string& utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      constexpr char DIGITS[] = "0123456789abcdef";
      out += "\\u00";
      out += DIGITS[byte >> 4];
      out += DIGITS[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Aufruf: csv_rows DATEI\n";
    return 2;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(argv[1], "rb"), &std::fclose);
  if (!file) {
    std::cerr << argv[1] << ": kann nicht gelesen werden\n";
    return 1;
  }
  std::ostringstream notes;
  zpa::daten::Reports report(notes, argv[1]);
  zpa::daten::Utf8Input input(file.get(), zpa::daten::TextEncoding::FIND_OUT, &report);
  zpa::daten::CsvReader reader(input, 0, &report);
  zpa::daten::CsvRow row;
  std::string json = "[";
  while (reader.next(row)) {
    json += json.size() > 1 ? ",\n[" : "\n[";
    for (std::size_t k = 0; k < row.fields.size(); ++k)
      json += (k > 0 ? "," : "") + jsonString(zpa::daten::utf8(row.fields[k].text));
    json += "]";
  }
  std::cerr << notes.str();
  if (reader.error()) {
    std::cerr << *reader.error() << '\n';
    return 1;
  }
  std::cout << json << "\n]\n";
  return 0;
}
