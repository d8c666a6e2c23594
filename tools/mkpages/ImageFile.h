#pragma once
// The image file format of the screen page store: byte FD hex, segment word,
// offset word, length word (little-endian), then the data.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "PageDesign.h"

namespace zpa::tools {

inline constexpr std::uint8_t IMAGE_FILE_MARK = 0xFD;
inline constexpr std::size_t IMAGE_HEADER_SIZE = 7;

// The whole file for the pages in order; nothing when there are no pages or
// their data would not fit the 16-bit length word.
std::optional<std::vector<std::uint8_t>> imageFile(std::span<const ScreenImage> pages, std::uint16_t segment,
                                                   std::uint16_t offset);

}  // namespace zpa::tools
