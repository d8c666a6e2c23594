#include "platform/Memory.h"

namespace zpa {

std::uint16_t Memory::word(std::uint16_t segment, std::uint16_t offset) const {
  const auto high = static_cast<std::uint16_t>(offset + 1);
  return static_cast<std::uint16_t>(byte(segment, offset) | (byte(segment, high) << 8));
}

void Memory::setWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  setByte(segment, offset, static_cast<std::uint8_t>(value & 0xFF));
  setByte(segment, static_cast<std::uint16_t>(offset + 1), static_cast<std::uint8_t>(value >> 8));
}

void Memory::farMove(std::uint16_t sourceSegment, std::uint16_t sourceOffset, std::uint16_t targetSegment,
                     std::uint16_t targetOffset, std::uint16_t count) {
  // Byte by byte from the first on purpose, as the machine's own block move
  // goes: where the target overlaps above the source, moved bytes are read again.
  for (std::uint16_t i = 0; i < count; ++i) {
    setByte(targetSegment, static_cast<std::uint16_t>(targetOffset + i),
            byte(sourceSegment, static_cast<std::uint16_t>(sourceOffset + i)));
  }
}

}  // namespace zpa
