#pragma once
// The page store: seven 4000-byte screen pages and the editor's text buffer in
// the block the resident loader provides, plus the display adapter values.

#include <cstdint>
#include <string_view>

#include "platform/Machine.h"

namespace zpa {

inline constexpr int PAGE_SIZE = 4000;

struct CursorShape {
  int start = 6;
  int end = 7;
};

class ScreenPageStore {
 public:
  explicit ScreenPageStore(Machine& pc) : pc_(pc) {}

  // Sets videoSegment and the two cursor shapes for the console's adapter.
  void detectDisplay();
  std::uint16_t videoSegment = COLOUR_SEGMENT;
  CursorShape normalCursor{6, 7};
  CursorShape insertCursor{4, 7};
  std::uint16_t pageStoreSegment = 0;  // from vector 0x60

  void savePage(int page);     // screen -> page
  void restorePage(int page);  // page -> screen; cursor and colours unchanged
  void farMove(std::uint16_t sourceSegment, std::uint16_t sourceOffset, std::uint16_t targetSegment,
               std::uint16_t targetOffset, std::uint16_t count);

  // Loads an image file (FD, segment, offset, length, data) into the store from
  // offset 0. 0, or a DOS error code; a wrong first byte, a length past the
  // block, past the file's end or below minimumLength is refused without
  // writing anything (BAD_FILE_MODE for the format, INPUT_PAST_END for a
  // file that ends early).
  [[nodiscard]] int loadImageFile(std::string_view name, std::uint32_t minimumLength = 0);

  // The editor's text buffer: 1750 paragraphs behind the seven pages.
  std::uint16_t textSegment() const { return static_cast<std::uint16_t>(pageStoreSegment + 1750); }

 private:
  Machine& pc_;
};

}  // namespace zpa
