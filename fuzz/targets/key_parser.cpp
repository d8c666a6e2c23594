// The terminal's key parser: bytes as a terminal sends them, in the pieces in
// which reads deliver them (a 0xFF byte of the input ends a piece), with a
// quiet time after each piece that leaves a sequence unfinished.
#include <cstdint>
#include <string_view>

#include "host/terminal/KeyParser.h"
#include "host/terminal/TerminalCodes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zpa::terminal::TerminalCodes codes = zpa::terminal::TerminalCodes::xterm();
  zpa::terminal::KeyParser parser;
  for (const auto& [bytes, key] : codes.keySequences) parser.addSequence(bytes, key);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const std::size_t cut = rest.find('\xFF');
    parser.feed(rest.substr(0, cut));
    while (parser.next()) {
    }
    if (parser.waiting()) parser.timeout();
    while (parser.next()) {
    }
    rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + 1);
  }
  return 0;
}
