#pragma once
// The byte stream of an ESC/P printer cut into what the printer acts on:
// characters to print, control codes, ESC commands with their parameters, and
// the stops of a tab list. Data that follows a command (bit images, raster
// graphics, user-defined characters, the bytes of ESC ( …) is consumed here
// and never reaches the printer model, which draws none of it.
//
// A command may be split over any number of feeds; end() drops one that is
// still waiting for its bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zpa {

struct EscpItem {
  enum class Kind : std::uint8_t {
    NOTHING,    // the byte belongs to a command still being read, or to its data
    CHARACTER,  // code: the byte to print (0x20 and up)
    CONTROL,    // code: a control code other than ESC
    COMMAND,    // code: the byte after ESC; parameters: its parameter bytes
    TAB_STOP,   // code: 'D' (horizontal) or 'B' (vertical); parameters: the stop
  };
  Kind kind = Kind::NOTHING;
  std::uint8_t code = 0;
  std::span<const std::uint8_t> parameters;  // valid until the next byte is taken
};

class EscpParser {
 public:
  static constexpr int MAX_TABS = 32;
  static constexpr int MAX_VERTICAL_TABS = 16;

  EscpItem take(std::uint8_t byte);
  void end();

 private:
  enum class Mode : std::uint8_t {
    TEXT,
    ESCAPE,
    PARAMETERS,
    SKIP,
    TAB_LIST,
    CHANNEL_LIST,
    USER_CHARACTER,
    RASTER_COUNT,
    RASTER_LITERAL,
    RASTER_REPEAT
  };

  EscpItem startCommand(std::uint8_t command);
  EscpItem completeCommand();
  EscpItem takeTabStop(std::uint8_t byte);
  void takeUserCharacter(std::uint8_t byte);
  void takeRaster(std::uint8_t byte);
  void startSkip(std::uint32_t bytes, Mode then = Mode::TEXT);

  Mode mode_ = Mode::TEXT;
  std::uint8_t command_ = 0;
  std::array<std::uint8_t, 8> parameters_{};
  std::size_t have_ = 0;
  std::size_t need_ = 0;
  std::uint32_t skip_ = 0;
  Mode afterSkip_ = Mode::TEXT;
  std::uint32_t rasterLeft_ = 0;  // decoded bytes a compressed raster still holds
  int listCount_ = 0;
  int listLast_ = -1;
  std::uint32_t userCharactersLeft_ = 0;
};

}  // namespace zpa
