#include "host/terminal/PasteGathering.h"

#include <string_view>

#include "codepage/Utf8.h"

namespace zpa::terminal {

namespace {

// The marks a terminal puts around pasted text once bracketed paste is on.
constexpr std::string_view PASTE_START = "\x1b[200~";
constexpr std::string_view PASTE_END = "\x1b[201~";

PastedText cleaned(std::string_view bytes, Charset charset) {
  std::u32string characters;
  bool malformed = false;
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    char32_t c = 0;
    if (lead < 0x80) {
      c = lead;
      ++at;
    } else if (charset == Charset::LATIN1 || charset == Charset::LATIN9) {
      c = decodeByte(charset, lead);
      ++at;
    } else if (!decodeUtf8(bytes, at, c)) {
      ++at;
      malformed = true;
      continue;
    }
    characters.push_back(c);
  }
  PastedText pasted = pastedText(characters);
  if (malformed) pasted.refused = true;
  return pasted;
}

}  // namespace

bool PasteGathering::begin(std::string& buffer) {
  if (!buffer.starts_with(PASTE_START)) return false;
  buffer.erase(0, PASTE_START.size());
  open_ = true;
  bytes_.clear();
  cut_ = false;
  return true;
}

std::optional<PastedText> PasteGathering::take(std::string& buffer, Charset charset) {
  // The end mark may have come in pieces: look from where it could begin.
  const std::size_t from = bytes_.size() >= PASTE_END.size() ? bytes_.size() - (PASTE_END.size() - 1) : 0;
  bytes_ += buffer;
  buffer.clear();
  const std::size_t end = bytes_.find(PASTE_END, from);
  if (end == std::string::npos) {
    if (bytes_.size() > LONGEST_PASTE + PASTE_END.size()) {
      // Keep the start and the bytes an end mark may begin in.
      bytes_.erase(LONGEST_PASTE, bytes_.size() - LONGEST_PASTE - (PASTE_END.size() - 1));
      cut_ = true;
    }
    return std::nullopt;
  }
  buffer = bytes_.substr(end + PASTE_END.size());
  bytes_.resize(end);
  if (bytes_.size() > LONGEST_PASTE) {
    bytes_.resize(LONGEST_PASTE);
    cut_ = true;
  }
  PastedText pasted = cleaned(bytes_, charset);
  if (cut_) pasted.refused = true;
  bytes_.clear();
  open_ = false;
  return pasted;
}

}  // namespace zpa::terminal
