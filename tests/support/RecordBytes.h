#pragma once
// The bytes of record files as tests write and expect them: text padded with
// blanks to its width, the header record of a five-digit address file, and an
// address record built from its field values in either layout.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/Cp437.h"
#include "records/RecordFile.h"

namespace zpa::test {

// text cut or blank-filled to width (a record's 256 bytes unless told).
inline std::string padTo(std::string_view text, std::size_t width = 256) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

// Record 1 of a five-digit address file: the count, blanks, the mark at byte 16.
inline std::string markedHeader(int last) {
  return padTo(padTo(" " + std::to_string(last), 16) + "PLZ5");
}

// An address record from its field values (UTF-8), in the layout given.
inline std::string addressRecord(const std::vector<std::string>& values, AddressLayout layout) {
  const auto fields = fieldLayout(RecordKind::ADDRESS, layout);
  std::string r;
  for (std::size_t i = 0; i < fields.size(); ++i)
    r += padTo(cp437(i < values.size() ? values[i] : ""), static_cast<std::size_t>(fields[i].width));
  return r;
}

}  // namespace zpa::test
