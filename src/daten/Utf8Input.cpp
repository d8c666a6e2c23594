#include "daten/Utf8Input.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "codepage/Cp437.h"
#include "daten/StandIn.h"

namespace zpa::daten {

bool ByteInput::fill() {
  if (position_ < size_) return true;
  if (failed_ || file_ == nullptr) return false;
  size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  position_ = 0;
  if (size_ == 0 && std::ferror(file_)) failed_ = true;
  return size_ > 0;
}

std::optional<std::uint8_t> ByteInput::get() {
  if (!fill()) return std::nullopt;
  ++offset_;
  return buffer_[position_++];
}

std::optional<std::uint8_t> ByteInput::peek() {
  if (!fill()) return std::nullopt;
  return buffer_[position_];
}

std::string place(long line, long column) {
  return "Zeile " + std::to_string(line) + ", Spalte " + std::to_string(column);
}

bool Utf8Input::fail(std::string message) {
  error_ = std::move(message);
  return false;
}

namespace {
std::string hexByte(std::uint8_t byte) {
  constexpr std::string_view DIGITS = "0123456789ABCDEF";
  return std::string("0x") + DIGITS[byte >> 4] + DIGITS[byte & 15];
}
}  // namespace

bool Utf8Input::next(char32_t& c) {
  if (error_) return false;
  const auto lead = bytes_.get();
  if (!lead) {
    if (bytes_.failed()) return fail(std::string("Lesefehler: ") + std::strerror(errno));
    return false;
  }
  line_ = nextLine_;
  column_ = nextColumn_;
  const bool first = !started_;
  started_ = true;
  if (first && (*lead == 0xFF || *lead == 0xFE)) {
    const auto second = bytes_.peek();
    if (second && (*second == 0xFE || *second == 0xFF) && *second != *lead) {
      return fail("die Datei ist in UTF-16 gespeichert; bitte als UTF-8 speichern");
    }
  }
  // Up to four bytes of one character, checked by the program's own decoder.
  std::array<char, 4> sequence{static_cast<char>(*lead)};
  std::size_t length = 1;
  if (*lead >= 0xC0 && *lead < 0xF8) length = *lead >= 0xF0 ? 4 : *lead >= 0xE0 ? 3 : 2;
  for (std::size_t k = 1; k < length; ++k) {
    const auto more = bytes_.peek();
    if (!more || (*more & 0xC0) != 0x80) break;
    sequence[k] = static_cast<char>(*bytes_.get());
  }
  std::size_t position = 0;
  char32_t decoded = 0;
  const std::string_view bytes(sequence.data(), length);
  if (!decodeUtf8(bytes, position, decoded) || position != length) {
    return fail(place(line_, column_) + ": das Byte " + hexByte(*lead) +
                " ist kein UTF-8 (ist die Datei in Latin-1, Windows-1252 oder Codepage 437 "
                "gespeichert? bitte als UTF-8 speichern)");
  }
  if (decoded == 0) {
    return fail(place(line_, column_) + ": ein Nullbyte; das ist keine Textdatei (oder sie ist in UTF-16)");
  }
  if (decoded == 0xFEFF) {
    if (first) {
      return next(c);
    }
    return fail(
        place(line_, column_) +
        ": ein Byte-Order-Mark (U+FEFF) mitten in der Datei; sind hier zwei Dateien aneinandergehängt?");
  }
  if (decoded == '\n') {
    ++nextLine_;
    nextColumn_ = 1;
  } else if (decoded == '\r') {
    const auto after = bytes_.peek();
    if (after && *after == '\n') {
      ++nextColumn_;
    } else {
      ++nextLine_;
      nextColumn_ = 1;
    }
  } else if (isCombiningMark(decoded) && nextColumn_ > 1) {
    // A mark is part of the letter before it ("u" U+0308 is one "ü"): it takes no column of its own.
    column_ = nextColumn_ - 1;
  } else {
    ++nextColumn_;
  }
  c = decoded;
  return true;
}

bool Utf8Input::skipIf(char32_t c) {
  const auto byte = bytes_.peek();
  if (!byte || c >= 0x80 || *byte != c) return false;
  char32_t taken = 0;
  return next(taken);
}

}  // namespace zpa::daten
