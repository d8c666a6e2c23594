/*
 * Lays page images end to end behind a seven-byte header, building the whole file in memory so
 * that the caller gets complete bytes or nothing.
 */
#include "ImageFile.h"

namespace zpa::tools {
namespace {

void appendWord(std::vector<std::uint8_t>& bytes, std::uint16_t word) {
  bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(word >> 8));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> imageFile(std::span<const ScreenImage> pages, std::uint16_t segment,
                                                   std::uint16_t offset) {
  const std::size_t length = pages.size() * PAGE_SIZE;
  // Sixteen pages make 64000 bytes and fit; seventeen make 68000, which the cast below would
  // silently cut down.
  if (pages.empty() || length > 0xFFFF) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(IMAGE_HEADER_SIZE + length);
  bytes.push_back(IMAGE_FILE_MARK);
  appendWord(bytes, segment);
  appendWord(bytes, offset);
  appendWord(bytes, static_cast<std::uint16_t>(length));
  for (const ScreenImage& page : pages) bytes.insert(bytes.end(), page.begin(), page.end());
  return bytes;
}

}  // namespace zpa::tools
