#pragma once
// Streaming input: bytes through a fixed buffer, and UTF-8 characters with the
// line and column each one stands at. Memory does not grow with the file.

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace zpa::daten {

class ByteInput {
 public:
  explicit ByteInput(std::FILE* file) : file_(file) {}
  // The next byte, or nothing at the end (or after a read error: see failed()).
  // Inline for a byte in the buffer: this runs for every byte of the input.
  std::optional<std::uint8_t> get() {
    if (backCount_ > 0 || position_ >= size_) return getMore();
    ++offset_;
    return buffer_[position_++];
  }
  std::optional<std::uint8_t> peek() {
    if (backCount_ > 0 || position_ >= size_) return peekMore();
    return buffer_[position_];
  }
  // Hands the bytes back that get() gave last, the last one first (at most four).
  void putBack(std::uint8_t byte);
  // What is read ahead and not yet handed out: at the start, the input's
  // first bytes (as many as the buffer holds), to tell its format by.
  std::string_view ahead();
  bool failed() const { return failed_; }
  long long offset() const { return offset_; }

 private:
  std::optional<std::uint8_t> getMore();
  std::optional<std::uint8_t> peekMore();
  bool fill();
  std::FILE* file_;
  std::array<unsigned char, 65536> buffer_{};
  std::size_t position_ = 0;
  std::size_t size_ = 0;
  std::array<std::uint8_t, 4> back_{};
  std::size_t backCount_ = 0;
  long long offset_ = 0;  // bytes handed out so far
  bool failed_ = false;
};

class Reports;

// What the bytes of a text stand for. FIND_OUT reads UTF-8 until the first
// byte that cannot be UTF-8 and Windows-1252 from there on (a German
// spreadsheet's CSV); a file that was UTF-8 until then is read as UTF-8 to
// its end. Windows-1252 is what Latin-1 files are in practice, too: it only
// adds characters (€, „, “, –, …) where Latin-1 has control codes.
enum class TextEncoding { UTF8, WINDOWS_1252, FIND_OUT };

// Text in UTF-8 or Windows-1252: a byte order mark at the very start is
// skipped (spreadsheets write one) and settles UTF-8; anything that is not
// text in the encoding ends the reading with an error that names the place.
class Utf8Input {
 public:
  explicit Utf8Input(std::FILE* file, TextEncoding encoding = TextEncoding::UTF8, Reports* notes = nullptr)
      : bytes_(file), encoding_(encoding), notes_(notes) {}
  // Goes on where these bytes stand (after ahead() told the format).
  explicit Utf8Input(const ByteInput& bytes, TextEncoding encoding = TextEncoding::UTF8,
                     Reports* notes = nullptr)
      : bytes_(bytes), encoding_(encoding), notes_(notes) {}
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
  // The character that starts with lead, in UTF-8; false when it is none.
  bool decodeUtf8Character(std::uint8_t lead, char32_t& decoded);
  ByteInput bytes_;
  TextEncoding encoding_;
  bool foundUtf8_ = false;  // UTF-8 was found out from the text, not given
  Reports* notes_;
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
