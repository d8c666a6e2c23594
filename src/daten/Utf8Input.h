#pragma once
// Streaming input: bytes through a fixed buffer, and UTF-8 characters with the
// line and column each one stands at. Memory does not grow with the file.

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace zpa::daten {

class ByteInput {
 public:
  explicit ByteInput(std::FILE* file) : file_(file) {}
  // The next byte, or nothing at the end (or after a read error: see failed()).
  std::optional<std::uint8_t> get();
  std::optional<std::uint8_t> peek();
  bool failed() const { return failed_; }
  long long offset() const { return offset_; }

 private:
  bool fill();
  std::FILE* file_;
  std::array<unsigned char, 65536> buffer_{};
  std::size_t position_ = 0;
  std::size_t size_ = 0;
  long long offset_ = 0;  // bytes handed out so far
  bool failed_ = false;
};

// UTF-8 text: a byte order mark at the very start is skipped (spreadsheets
// write one); anything that is not UTF-8 text ends the reading with an error
// that names the place.
class Utf8Input {
 public:
  explicit Utf8Input(std::FILE* file) : bytes_(file) {}
  // The next character; false at the end or on an error (error() then says why).
  bool next(char32_t& c);
  // Takes the next character when it is c (for the LF of a CR LF).
  bool skipIf(char32_t c);
  const std::optional<std::string>& error() const { return error_; }
  // Where the character last returned stands: line and column from 1. A
  // combining mark stands in the column of the letter it belongs to.
  long line() const { return line_; }
  long column() const { return column_; }

 private:
  bool fail(std::string message);
  ByteInput bytes_;
  std::optional<std::string> error_;
  long nextLine_ = 1;
  long nextColumn_ = 1;
  long line_ = 1;
  long column_ = 0;
  bool started_ = false;
};

// "Zeile 3, Spalte 7"
std::string place(long line, long column);

}  // namespace zpa::daten
