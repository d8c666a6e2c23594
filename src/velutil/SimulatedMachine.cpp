/*
 * Stands in for the laptop's hardware with a text description of ROM bytes, port values and a
 * video mode. Loading reads the file with limits on type and size, splits it into lines and
 * applies them in order, so a later statement overrides an earlier one for the same address or
 * port. The original lines are kept beside the parsed values, with the position of each port value
 * in them. Port writes change the values in memory and are remembered; saving then patches just
 * those ports into the kept text and replaces the file as a whole, so notes and layout survive.
 */
#include "SimulatedMachine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "Cp437.h"
#include "ModelTable.h"

namespace zpa::velutil {
namespace {

// The text is a view into the tokenized line, so it is valid only while that string lives
// unchanged. The byte position begin lets a value be replaced in the line later.
struct Token {
  std::string_view text;
  std::size_t begin;
};

// A description of a few ROM areas and ports is a few kilobytes; this is far beyond any.
constexpr std::size_t MAX_MACHINE_FILE = 1 << 20;

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Splits a line into words; a word opening with '"' runs to the next '"', blanks and '#'
// included. A '#' outside quotes ends the line. An open quote leaves unterminated set.
std::vector<Token> tokenize(std::string_view line, bool& unterminated) {
  std::vector<Token> tokens;
  unterminated = false;
  std::size_t i = 0;
  while (i < line.size()) {
    if (isSpace(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '#') break;
    const std::size_t begin = i;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        unterminated = true;
        return tokens;
      }
      // The word keeps both of its quotes, which is how a quoted "41" stays distinguishable from
      // the hexadecimal byte 41.
      i = close + 1;
    } else {
      while (i < line.size() && !isSpace(line[i]) && line[i] != '#' && line[i] != '"') ++i;
    }
    tokens.push_back({line.substr(begin, i - begin), begin});
  }
  return tokens;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Checking the digit count first keeps the sum from overflowing: callers ask for at most 2, 4 or 8
// digits. Empty text is malformed, not zero.
std::optional<unsigned long> parseHex(std::string_view text, std::size_t maxDigits) {
  if (text.empty() || text.size() > maxDigits) return std::nullopt;
  unsigned long value = 0;
  for (char c : text) {
    const int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned long>(digit);
  }
  return value;
}

// A bare "0x" does not count as hexadecimal; parseNumber then rejects it as decimal because of the
// x.
bool isHexNotation(std::string_view text) {
  return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Decimal, or hexadecimal after 0x; nullopt when malformed or above maximum.
std::optional<unsigned long> parseNumber(std::string_view text, unsigned long maximum) {
  std::optional<unsigned long> value;
  if (isHexNotation(text)) {
    value = parseHex(text.substr(2), 8);
  } else if (!text.empty() && text.size() <= 9 &&
             text.find_first_not_of("0123456789") == std::string_view::npos) {
    // Nine digits at most always fit, so stoul cannot throw here. Leading zeros do not mean octal:
    // "010" is ten.
    value = std::stoul(std::string(text));
  }
  if (value && *value > maximum) return std::nullopt;
  return value;
}

// Only a is folded to lower case, and only its ASCII letters, so b must be passed in lower case.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return true;
}

std::string inQuotes(std::string_view text) {
  std::string result = "„";
  result += printable(text);
  result += "“";
  return result;
}

std::string systemError(int code) {
  return std::strerror(code);
}

// Owns one descriptor and closes it on every way out of a scope; a negative value means there is
// nothing to close. Copying is deleted because two owners would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Hands over ownership, so the caller can close the descriptor itself and see the result without
  // the destructor closing it again.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// A write may take only part of the data, so the loop goes on with the remainder; an interrupted
// call is repeated. On false, errno still tells the cause.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::optional<SimulatedMachine> SimulatedMachine::parse(std::string_view text, std::string& error) {
  SimulatedMachine machine;
  // The final newline is remembered and removed before splitting, so "a\nb\n" gives the two lines
  // "a" and "b" without an empty third. Empty text gives no lines, while a lone newline gives one
  // empty line; updatedText can thus rebuild either exactly.
  machine.endsWithNewline_ = !text.empty() && text.back() == '\n';
  if (machine.endsWithNewline_) text.remove_suffix(1);
  if (!text.empty() || machine.endsWithNewline_) {
    std::size_t start = 0;
    while (true) {
      const std::size_t end = text.find('\n', start);
      machine.lines_.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }
  // Parsing starts once all lines are stored, as the statements refer to them by index. The first
  // bad line ends it, and the half-filled machine is dropped.
  for (std::size_t i = 0; i < machine.lines_.size(); ++i) {
    if (auto problem = machine.parseLine(i)) {
      error = "Zeile " + std::to_string(i + 1) + ": " + *problem;
      return std::nullopt;
    }
  }
  return machine;
}

// Applies one line to the machine and returns the problem, or nullopt when the line is good; blank
// and comment-only lines are good. A carriage return at the end counts as a blank, so files with
// CRLF line ends parse alike.
std::optional<std::string> SimulatedMachine::parseLine(std::size_t index) {
  const std::string_view line = lines_[index];
  bool unterminated = false;
  const std::vector<Token> tokens = tokenize(line, unterminated);
  if (unterminated) return "Anführungszeichen nicht geschlossen";
  if (tokens.empty()) return std::nullopt;
  const std::string_view keyword = tokens[0].text;

  if (equalsIgnoringCase(keyword, "model")) {
    if (tokens.size() != 2) return "„model“ erwartet eine Modellnummer";
    // The limit follows MODEL_COUNT, but the message below spells out the range and must be
    // changed along with the table.
    const auto number = parseNumber(tokens[1].text, MODEL_COUNT - 1);
    if (!number) return "Modellnummer 0 bis 7 erwartet statt " + inQuotes(tokens[1].text);
    const std::string_view identification = MODEL_TABLE[*number].romIdentification;
    // The linear form of FE00:0000, where the model identification lies: 0xFE00 * 16 = 0xFE000.
    // The five characters go to 0xFE000 through 0xFE004, and a later "mem" line may overwrite
    // them.
    std::uint32_t address = 0xFE000;
    for (const char c : identification) memory_[address++] = static_cast<std::uint8_t>(c);
    return std::nullopt;
  }

  if (equalsIgnoringCase(keyword, "mem")) {
    if (tokens.size() < 3) return "„mem“ erwartet eine Adresse SEG:OFF und Bytes";
    const std::string_view address = tokens[1].text;
    const std::size_t colon = address.find(':');
    const auto segment =
        colon == std::string_view::npos ? std::nullopt : parseHex(address.substr(0, colon), 4);
    const auto offset =
        colon == std::string_view::npos ? std::nullopt : parseHex(address.substr(colon + 1), 4);
    if (!segment || !offset) return "Adresse SEG:OFF (hexadezimal) erwartet statt " + inQuotes(address);
    std::vector<std::uint8_t> bytes;
    if (tokens[2].text.front() == '"') {
      if (tokens.size() != 3) return "nach der Zeichenkette folgt nichts mehr";
      // Strips the quotes kept by tokenize. An empty string is accepted and stores nothing.
      std::string_view rest = tokens[2].text.substr(1, tokens[2].text.size() - 2);
      while (!rest.empty()) {
        const Utf8Char c = decodeUtf8(rest);
        // One character becomes one byte, however many bytes its UTF-8 form takes, so the
        // addresses advance by characters. Malformed UTF-8 gives no code point and is reported
        // like a character outside the code page.
        const auto byte = c.codePoint ? cp437Byte(*c.codePoint) : std::nullopt;
        if (!byte) return "Zeichen nicht in Codepage 437: " + inQuotes(rest.substr(0, c.length));
        bytes.push_back(*byte);
        rest.remove_prefix(c.length);
      }
    } else {
      for (std::size_t t = 2; t < tokens.size(); ++t) {
        const std::string_view hex = tokens[t].text;
        // Each word must hold whole bytes, though words may be of different length: "0102 03"
        // gives 01, 02 and 03, while "123" is refused. A 0x prefix fails too, since x is no
        // hexadecimal digit.
        if (hex.size() % 2 != 0)
          return "Bytes aus je zwei Hexadezimalziffern erwartet statt " + inQuotes(hex);
        for (std::size_t i = 0; i < hex.size(); i += 2) {
          const auto byte = parseHex(hex.substr(i, 2), 2);
          if (!byte) return "Bytes aus je zwei Hexadezimalziffern erwartet statt " + inQuotes(hex);
          bytes.push_back(static_cast<std::uint8_t>(*byte));
        }
      }
    }
    // Memory is keyed by linear address, so different pairs can name the same cell: F000:E000 and
    // FE00:0000 both give 0xFE000.
    const std::uint32_t base = static_cast<std::uint32_t>(*segment * 16 + *offset);
    for (std::size_t i = 0; i < bytes.size(); ++i) memory_[base + static_cast<std::uint32_t>(i)] = bytes[i];
    return std::nullopt;
  }

  if (equalsIgnoringCase(keyword, "port")) {
    if (tokens.size() != 3) return "„port“ erwartet Portnummer und Wert";
    const auto port = parseNumber(tokens[1].text, 0xFFFF);
    // parseNumber would take 0x notation, so it is excluded separately; only the port's value may
    // be hexadecimal.
    if (!port || isHexNotation(tokens[1].text))
      return "Portnummer 0 bis 65535 (dezimal) erwartet statt " + inQuotes(tokens[1].text);
    const auto value = parseNumber(tokens[2].text, 0xFF);
    if (!value) return "Wert 0 bis 255 erwartet statt " + inQuotes(tokens[2].text);
    const auto portNumber = static_cast<std::uint16_t>(*port);
    ports_[portNumber] = static_cast<std::uint8_t>(*value);
    // Records where the value stands and how it is written. In "port 228 0x1F # note" it covers
    // bytes 9 up to, but not including, 13, so a new value leaves the note alone.
    portStatements_.push_back({index, tokens[2].begin, tokens[2].begin + tokens[2].text.size(),
                               isHexNotation(tokens[2].text), portNumber});
    return std::nullopt;
  }

  if (equalsIgnoringCase(keyword, "videomode")) {
    if (tokens.size() != 2) return "„videomode“ erwartet eine Modusnummer";
    const auto mode = parseNumber(tokens[1].text, 0xFF);
    if (!mode) return "Modusnummer 0 bis 255 erwartet statt " + inQuotes(tokens[1].text);
    videoMode_ = static_cast<std::uint8_t>(*mode);
    return std::nullopt;
  }

  return "unbekannte Anweisung " + inQuotes(keyword);
}

std::optional<SimulatedMachine> SimulatedMachine::load(const std::string& path, std::string& error) {
  const auto fail = [&](std::string_view why) {
    error = "Maschinendatei " + inQuotes(path) + " " + std::string(why);
    return std::nullopt;
  };
  // Without O_NONBLOCK a FIFO would wait in open() for a writer; only a
  // regular file gets as far as a read.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) return fail("nicht lesbar: " + systemError(errno));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return fail("nicht lesbar: " + systemError(errno));
  if (!S_ISREG(status.st_mode)) return fail("ist keine gewöhnliche Datei");
  // Refuses an oversized file before reading it; the running total in the loop guards against
  // growth afterwards.
  if (status.st_size > static_cast<off_t>(MAX_MACHINE_FILE)) return fail("ist zu groß");
  std::string text;
  std::array<char, 4096> buffer{};
  while (true) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail("nicht lesbar: " + systemError(errno));
    if (got == 0) break;
    // A file that grows while it is read is no description of a machine.
    if (text.size() + static_cast<std::size_t>(got) > MAX_MACHINE_FILE) return fail("ist zu groß");
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
  auto machine = parse(text, error);
  if (!machine) {
    // Puts the file name before parse's message, which already names the line.
    error = "Maschinendatei " + inQuotes(path) + ", " + error;
    return std::nullopt;
  }
  // Set only here: a machine made by parse alone has no path, and save then does nothing for it.
  machine->path_ = path;
  return machine;
}

std::uint8_t SimulatedMachine::readMemory(std::uint16_t segment, std::uint16_t offset) {
  const auto found = memory_.find(static_cast<std::uint32_t>(segment) * 16 + offset);
  // Cells not described read as 0, as on the host machine without its devices.
  return found == memory_.end() ? 0 : found->second;
}

std::uint8_t SimulatedMachine::readPort(std::uint16_t port) {
  const auto found = ports_.find(port);
  // An undescribed port reads as 0xFF, but once written it returns the written value.
  return found == ports_.end() ? 0xFF : found->second;
}

void SimulatedMachine::writePort(std::uint16_t port, std::uint8_t value) {
  ports_[port] = value;
  // Noted even if the value is unchanged, so save will rewrite the file in that case as well.
  written_.insert(port);
}

std::string SimulatedMachine::updatedText() const {
  std::vector<std::string> lines = lines_;
  // Starts with all written ports and loses those that have a statement; what remains must be
  // appended as new lines.
  std::set<std::uint16_t> pending = written_;
  // Replace from the right so that earlier positions on the same line stay valid.
  for (auto statement = portStatements_.rbegin(); statement != portStatements_.rend(); ++statement) {
    // Ports that were only read keep their original spelling. A written port with several
    // statements gets the final value in each of them.
    if (!written_.contains(statement->port)) continue;
    const std::uint8_t value = ports_.at(statement->port);
    std::string number;
    if (statement->hex) {
      constexpr std::string_view DIGITS = "0123456789ABCDEF";
      // Keeps the notation of the statement: 165 is written as 0xA5 where hexadecimal stood,
      // otherwise as 165.
      number = {'0', 'x', DIGITS[value >> 4], DIGITS[value & 15]};
    } else {
      number = std::to_string(value);
    }
    lines[statement->line].replace(statement->valueBegin, statement->valueEnd - statement->valueBegin,
                                   number);
    pending.erase(statement->port);
  }
  // The first line decides the line ends of appended statements; existing lines still carry their
  // own carriage returns.
  const bool crlf = !lines.empty() && !lines.front().empty() && lines.front().back() == '\r';
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size() || endsWithNewline_) text += '\n';
  }
  // Without this break, the first appended statement would run on into an unfinished last line.
  if (!pending.empty() && !text.empty() && text.back() != '\n') text += crlf ? "\r\n" : "\n";
  for (std::uint16_t port : pending) {
    text += "port " + std::to_string(port) + ' ' + std::to_string(ports_.at(port));
    text += crlf ? "\r\n" : "\n";
  }
  return text;
}

bool SimulatedMachine::save(std::string& error) const {
  // With no port written, or no file behind the machine, there is nothing to save, and that counts
  // as success.
  if (written_.empty() || path_.empty()) return true;
  namespace fs = std::filesystem;
  std::error_code code;
  // Through a link the machine file itself is replaced, not the link.
  fs::path target = fs::canonical(path_, code);
  if (code) target = path_;
  const std::string text = updatedText();
  const auto fail = [&](std::string_view what, int errorNumber) {
    error = "Maschinendatei " + inQuotes(target.string()) + " " + std::string(what) + ": " +
            systemError(errorNumber);
    return false;
  };

  struct stat original {};
  const bool haveMode = ::stat(target.c_str(), &original) == 0;
  // The temporary file lies in the target's own directory because rename cannot move a file across
  // file systems.
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  FileDescriptor file(::mkstemp(temporary.data()));
  if (file.get() < 0) return fail("nicht geschrieben", errno);
  // The error number is passed as an argument, so errno is read before unlink can change it.
  const auto abandon = [&](int errorNumber) {
    ::unlink(temporary.c_str());
    return fail("nicht geschrieben", errorNumber);
  };
  // mkstemp creates the file for its owner alone, so the permission bits of the old file are
  // carried over.
  if (haveMode && ::fchmod(file.get(), original.st_mode & 07777) != 0) return abandon(errno);
  // The content must reach the disk before the rename; otherwise a crash could leave the new name
  // with incomplete data.
  if (!writeAll(file.get(), text) || ::fsync(file.get()) != 0) return abandon(errno);
  // Closed by hand because close can still report a failed write, which the destructor would
  // ignore.
  if (::close(file.release()) != 0) return abandon(errno);
  // The rename swaps the file in one step, so a reader finds either the old text or the new one,
  // and any earlier failure leaves the old file untouched.
  if (::rename(temporary.c_str(), target.c_str()) != 0) return abandon(errno);
  return true;
}

}  // namespace zpa::velutil
