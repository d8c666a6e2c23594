#include "daten/Utf8Input.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "codepage/Cp437.h"
#include "daten/Reports.h"
#include "daten/StandIn.h"

namespace zpa::daten {

// The buffer is overwritten once position_ has reached size_, so a peeked byte stays until get
// takes it.
bool ByteInput::fill() {
  if (position_ < size_) return true;
  if (failed_ || file_ == nullptr) return false;
  size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  position_ = 0;
  if (size_ == 0 && std::ferror(file_)) failed_ = true;
  return size_ > 0;
}

std::optional<std::uint8_t> ByteInput::getMore() {
  if (backCount_ > 0) {
    ++offset_;
    return back_[--backCount_];
  }
  if (!fill()) return std::nullopt;
  ++offset_;
  return buffer_[position_++];
}

std::optional<std::uint8_t> ByteInput::peekMore() {
  if (backCount_ > 0) return back_[backCount_ - 1];
  if (!fill()) return std::nullopt;
  return buffer_[position_];
}

void ByteInput::putBack(std::uint8_t byte) {
  if (backCount_ == back_.size()) return;
  back_[backCount_++] = byte;
  --offset_;
}

std::string_view ByteInput::ahead() {
  if (!fill()) return {};
  return {reinterpret_cast<const char*>(buffer_.data() + position_), size_ - position_};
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

namespace {
// Windows-1252's characters for the bytes 0x80 to 0x9F; the five bytes it
// leaves free stand for the control codes of the same number, as Windows reads them.
constexpr std::array<char16_t, 32> WINDOWS_1252_HIGH = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t windows1252(std::uint8_t byte) {
  return byte >= 0x80 && byte < 0xA0 ? WINDOWS_1252_HIGH[byte - 0x80] : byte;
}
}  // namespace

bool Utf8Input::decodeUtf8Character(std::uint8_t lead, char32_t& decoded) {
  // Up to four bytes of one character, checked by the program's own decoder.
  std::array<char, 4> sequence{static_cast<char>(lead)};
  std::size_t length = 1;
  if (lead >= 0xC0 && lead < 0xF8) length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  std::size_t taken = 1;
  for (; taken < length; ++taken) {
    const auto more = bytes_.peek();
    if (!more || (*more & 0xC0) != 0x80) break;
    sequence[taken] = static_cast<char>(*bytes_.get());
  }
  std::size_t position = 0;
  const std::string_view bytes(sequence.data(), length);
  if (taken == length && decodeUtf8(bytes, position, decoded) && position == length) return true;
  // Not UTF-8: the bytes after the first are given back, they may be text of another encoding.
  while (taken > 1) bytes_.putBack(static_cast<std::uint8_t>(sequence[--taken]));
  return false;
}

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
  // Plain ASCII but the line ends and the null byte (most of any text): one
  // byte, one column, in every encoding that is read.
  if (*lead < 0x80 && *lead != 0 && *lead != '\n' && *lead != '\r') {
    ++nextColumn_;
    c = *lead;
    return true;
  }
  if (first && (*lead == 0xFF || *lead == 0xFE)) {
    const auto second = bytes_.peek();
    if (second && (*second == 0xFE || *second == 0xFF) && *second != *lead) {
      return fail("die Datei ist in UTF-16 gespeichert; bitte als UTF-8 speichern");
    }
  }
  char32_t decoded = *lead;
  if (encoding_ == TextEncoding::WINDOWS_1252) {
    decoded = windows1252(*lead);
  } else if (*lead >= 0x80 && !decodeUtf8Character(*lead, decoded)) {
    if (encoding_ == TextEncoding::UTF8 && foundUtf8_) {
      return fail(place(line_, column_) + ": das Byte " + hexByte(*lead) +
                  " ist kein UTF-8, der Text davor aber schon; mit --encoding windows-1252 wird die "
                  "Datei ganz als Windows-1252 gelesen");
    }
    if (encoding_ == TextEncoding::UTF8) {
      return fail(place(line_, column_) + ": das Byte " + hexByte(*lead) +
                  " ist kein UTF-8 (ist die Datei in Latin-1, Windows-1252 oder Codepage 437 "
                  "gespeichert? bitte als UTF-8 speichern)");
    }
    encoding_ = TextEncoding::WINDOWS_1252;
    decoded = windows1252(*lead);
    if (notes_ != nullptr) {
      (*notes_)("als Windows-1252 gelesen: " + place(line_, column_) + " steht das Byte " + hexByte(*lead) +
                ", das kein UTF-8 ist");
    }
  } else if (*lead >= 0x80 && encoding_ == TextEncoding::FIND_OUT) {
    // The first character beyond ASCII is UTF-8: so is the file. A later byte
    // that is not is a fault, not a change of encoding.
    encoding_ = TextEncoding::UTF8;
    foundUtf8_ = true;
  }
  if (decoded == 0) {
    return fail(place(line_, column_) + ": ein Nullbyte; das ist keine Textdatei (oder sie ist in UTF-16)");
  }
  if (decoded == 0xFEFF) {
    if (first) {
      foundUtf8_ = foundUtf8_ || encoding_ == TextEncoding::FIND_OUT;
      encoding_ = TextEncoding::UTF8;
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
  // One byte is enough to compare below 0x80, where a character is a single byte.
  if (!byte || c >= 0x80 || *byte != c) return false;
  char32_t taken = 0;
  return next(taken);
}

}  // namespace zpa::daten
