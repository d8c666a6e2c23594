#include "host/printout/EscpParser.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace zpa {

namespace {

constexpr std::uint8_t ESC = 27;

// What follows a command's parameters.
enum class Then : std::uint8_t {
  NOTHING,
  DATA_IN_0_1,       // nL nH data bytes (ESC K, L, Y, Z)
  DATA_IN_1_2,       // c nL nH, then nL nH data bytes (ESC ()
  IMAGE_COLUMNS,     // m nL nH, then nL nH columns of 1, 3 or 6 bytes by m (ESC *)
  NINE_PIN_COLUMNS,  // m nL nH, then nL nH columns of 2 bytes (ESC ^)
  RASTER,            // c v h m nL nH, then the raster, plain or run-length coded (ESC .)
  USER_CHARACTERS,   // 0 n m, then the characters n…m (ESC &)
  TAB_STOPS,         // stops up to NUL (ESC D, ESC B)
  CHANNEL_LIST,      // m, then stops up to NUL (ESC b)
  LENGTH_IN_INCHES,  // ESC C: a first parameter of 0 means the inches follow
};

struct Shape {
  std::uint8_t parameters = 0;
  Then then = Then::NOTHING;
};

// The commands that take parameter bytes, by their count; any other byte after
// ESC is a command without parameters.
struct ParameterCount {
  std::uint8_t count;
  std::string_view commands;
};
constexpr ParameterCount PARAMETER_COUNTS[] = {
    {1, "-!3A+JjxktRWwSqrUsi\x19lQNa /mI%pCb"},
    {2, "$\\c?efKLYZ"},
    {3, "X:(*^&"},
    {6, "."},
};

// The commands followed by more than their parameters.
struct Follower {
  char command;
  Then then;
};
constexpr Follower FOLLOWERS[] = {
    {'C', Then::LENGTH_IN_INCHES}, {'b', Then::CHANNEL_LIST},  {'K', Then::DATA_IN_0_1},
    {'L', Then::DATA_IN_0_1},      {'Y', Then::DATA_IN_0_1},   {'Z', Then::DATA_IN_0_1},
    {'(', Then::DATA_IN_1_2},      {'*', Then::IMAGE_COLUMNS}, {'^', Then::NINE_PIN_COLUMNS},
    {'&', Then::USER_CHARACTERS},  {'.', Then::RASTER},        {'D', Then::TAB_STOPS},
    {'B', Then::TAB_STOPS},
};

constexpr std::array<Shape, 256> shapeTable() {
  std::array<Shape, 256> table{};
  for (const ParameterCount& group : PARAMETER_COUNTS)
    for (char command : group.commands) table[static_cast<std::uint8_t>(command)].parameters = group.count;
  for (const Follower& f : FOLLOWERS) table[static_cast<std::uint8_t>(f.command)].then = f.then;
  return table;
}

constexpr std::array<Shape, 256> SHAPES = shapeTable();

// Bytes per column of a bit image in ESC * mode m.
std::uint32_t bytesPerColumn(std::uint8_t mode) {
  if (mode >= 64) return 6;
  if (mode >= 32) return 3;
  return 1;
}

std::uint32_t word(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 8);
}

}  // namespace

void EscpParser::end() {
  mode_ = Mode::TEXT;
  afterSkip_ = Mode::TEXT;
  skip_ = 0;
  have_ = 0;
}

void EscpParser::startSkip(std::uint32_t bytes, Mode then) {
  skip_ = bytes;
  afterSkip_ = bytes > 0 ? then : Mode::TEXT;
  mode_ = bytes > 0 ? Mode::SKIP : then;
}

EscpItem EscpParser::take(std::uint8_t byte) {
  switch (mode_) {
    case Mode::TEXT:
      if (byte == ESC) {
        mode_ = Mode::ESCAPE;
        return {};
      }
      return {byte < 0x20 ? EscpItem::Kind::CONTROL : EscpItem::Kind::CHARACTER, byte, {}};
    case Mode::ESCAPE:
      return startCommand(byte);
    case Mode::PARAMETERS:
      parameters_[have_++] = byte;
      return have_ == need_ ? completeCommand() : EscpItem{};
    case Mode::SKIP:
      if (--skip_ == 0) mode_ = std::exchange(afterSkip_, Mode::TEXT);
      return {};
    case Mode::TAB_LIST:
      return takeTabStop(byte);
    case Mode::CHANNEL_LIST:
      // Vertical tabs of a channel: up to 16 values, ended by NUL.
      if (byte == 0 || ++listCount_ >= MAX_VERTICAL_TABS) mode_ = Mode::TEXT;
      return {};
    case Mode::USER_CHARACTER:
      takeUserCharacter(byte);
      return {};
    case Mode::RASTER_COUNT:
    case Mode::RASTER_LITERAL:
    case Mode::RASTER_REPEAT:
      takeRaster(byte);
      return {};
  }
  return {};
}

EscpItem EscpParser::startCommand(std::uint8_t command) {
  command_ = command;
  have_ = 0;
  need_ = SHAPES[command].parameters;
  listCount_ = 0;
  listLast_ = -1;
  if (SHAPES[command].then == Then::TAB_STOPS) {
    // The printer clears its stops at the command; the stops follow one by one.
    mode_ = Mode::TAB_LIST;
    return {EscpItem::Kind::COMMAND, command, {}};
  }
  if (need_ > 0) {
    mode_ = Mode::PARAMETERS;
    return {};
  }
  mode_ = Mode::TEXT;
  return {EscpItem::Kind::COMMAND, command, {}};
}

EscpItem EscpParser::completeCommand() {
  const auto p = [this](std::size_t i) { return parameters_[i]; };
  mode_ = Mode::TEXT;
  switch (SHAPES[command_].then) {
    case Then::LENGTH_IN_INCHES:
      if (have_ == 1 && p(0) == 0) {
        need_ = 2;
        mode_ = Mode::PARAMETERS;
        return {};
      }
      break;
    case Then::CHANNEL_LIST:
      mode_ = Mode::CHANNEL_LIST;
      break;
    case Then::DATA_IN_0_1:
      startSkip(word(p(0), p(1)));
      break;
    case Then::DATA_IN_1_2:
      startSkip(word(p(1), p(2)));
      break;
    case Then::IMAGE_COLUMNS:
      startSkip(word(p(1), p(2)) * bytesPerColumn(p(0)));
      break;
    case Then::NINE_PIN_COLUMNS:
      startSkip(2 * word(p(1), p(2)));
      break;
    case Then::RASTER: {
      const std::uint32_t bytes = p(3) * ((word(p(4), p(5)) + 7) / 8);
      if (p(0) == 0) {
        startSkip(bytes);
      } else if (p(0) == 1 && bytes > 0) {
        rasterLeft_ = bytes;
        mode_ = Mode::RASTER_COUNT;
      }
      break;
    }
    case Then::USER_CHARACTERS:
      if (p(2) >= p(1)) {
        userCharactersLeft_ = static_cast<std::uint32_t>(p(2) - p(1)) + 1;
        mode_ = Mode::USER_CHARACTER;
      }
      break;
    case Then::NOTHING:
    case Then::TAB_STOPS:
      break;
  }
  const std::size_t count = have_;
  have_ = 0;
  return {EscpItem::Kind::COMMAND, command_, std::span<const std::uint8_t>(parameters_.data(), count)};
}

EscpItem EscpParser::takeTabStop(std::uint8_t byte) {
  // A NUL, or a stop not past the one before, ends the list.
  if (byte == 0 || static_cast<int>(byte) <= listLast_) {
    mode_ = Mode::TEXT;
    return {};
  }
  listLast_ = byte;
  if (++listCount_ >= (command_ == 'B' ? MAX_VERTICAL_TABS : MAX_TABS)) mode_ = Mode::TEXT;
  parameters_[0] = byte;
  return {EscpItem::Kind::TAB_STOP, command_, std::span<const std::uint8_t>(parameters_.data(), 1)};
}

void EscpParser::takeUserCharacter(std::uint8_t byte) {
  // Each character: three header bytes (left space, width, right space),
  // then three bytes per column of its width.
  parameters_[have_++] = byte;
  if (have_ < 3) return;
  have_ = 0;
  const Mode next = --userCharactersLeft_ > 0 ? Mode::USER_CHARACTER : Mode::TEXT;
  startSkip(3u * parameters_[1], next);
}

void EscpParser::takeRaster(std::uint8_t byte) {
  switch (mode_) {
    case Mode::RASTER_COUNT:
      // A count byte, then that many literal bytes or one byte that stands for a run.
      if (byte < 128) {
        skip_ = static_cast<std::uint32_t>(byte) + 1;
        mode_ = Mode::RASTER_LITERAL;
      } else {
        skip_ = 257u - byte;
        mode_ = Mode::RASTER_REPEAT;
      }
      return;
    case Mode::RASTER_LITERAL:
      --rasterLeft_;
      if (rasterLeft_ == 0)
        mode_ = Mode::TEXT;
      else if (--skip_ == 0)
        mode_ = Mode::RASTER_COUNT;
      return;
    default:  // RASTER_REPEAT
      rasterLeft_ -= std::min(rasterLeft_, skip_);
      mode_ = rasterLeft_ == 0 ? Mode::TEXT : Mode::RASTER_COUNT;
      return;
  }
}

}  // namespace zpa
