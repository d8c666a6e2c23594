#pragma once
// The PC's first megabyte, addressed by segment:offset.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace zpa {

class Memory {
 public:
  static constexpr std::uint32_t SIZE = 1u << 20;

  // calloc, not a zero-filled vector: the system hands out a megabyte as
  // zero pages that cost nothing until written, so the parts of the PC the
  // program never uses take no memory and no start-up time.
  Memory() : bytes_(static_cast<std::uint8_t*>(std::calloc(SIZE, 1))) {
    if (!bytes_) throw std::bad_alloc();
  }

  static constexpr std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
    return ((static_cast<std::uint32_t>(segment) << 4) + offset) & (SIZE - 1);
  }

  std::uint8_t byte(std::uint16_t segment, std::uint16_t offset) const {
    return bytes_.get()[linear(segment, offset)];
  }
  void setByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    bytes_.get()[linear(segment, offset)] = value;
  }
  std::uint16_t word(std::uint16_t segment, std::uint16_t offset) const;
  void setWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);

  // Copies count bytes one at a time in ascending address order; the offsets
  // wrap inside their segments as 16-bit words do.
  void farMove(std::uint16_t sourceSegment, std::uint16_t sourceOffset, std::uint16_t targetSegment,
               std::uint16_t targetOffset, std::uint16_t count);

  std::uint8_t* data() { return bytes_.get(); }
  const std::uint8_t* data() const { return bytes_.get(); }

 private:
  struct Free {
    void operator()(std::uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint8_t, Free> bytes_;
};

// Fixed addresses of the PC.
inline constexpr std::uint16_t BIOS_DATA_SEGMENT = 0x0040;
inline constexpr std::uint16_t EQUIPMENT_OFFSET = 0x0010;
inline constexpr std::uint16_t MONO_SEGMENT = 0xB000;
inline constexpr std::uint16_t COLOUR_SEGMENT = 0xB800;
inline constexpr std::uint16_t PAGE_STORE_VECTOR = 0x60;  // interrupt vector, at linear 0x180

}  // namespace zpa
