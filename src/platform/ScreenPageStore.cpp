#include "platform/ScreenPageStore.h"

#include <cstring>
#include <string>

#include "platform/DosError.h"

namespace zpa {

namespace {
constexpr int PAGE_COUNT = 7;
constexpr std::uint8_t IMAGE_MARK = 0xFD;
constexpr std::size_t IMAGE_HEADER = 7;
}  // namespace

void ScreenPageStore::detectDisplay() {
  // The console read the adapter from the equipment byte when the PC started.
  if (pc_.console.monochrome()) {
    videoSegment = MONO_SEGMENT;
    normalCursor = {11, 13};
    insertCursor = {8, 13};
  } else {
    videoSegment = COLOUR_SEGMENT;
    normalCursor = {6, 7};
    insertCursor = {4, 7};
  }
}

void ScreenPageStore::savePage(int page) {
  // Pages beyond the seventh would overwrite the text buffer.
  if (page < 0 || page >= PAGE_COUNT) return;
  // Page 6 covers offsets 24000 to 27999, so the cast to 16 bits loses nothing.
  farMove(videoSegment, 0, pageStoreSegment, static_cast<std::uint16_t>(PAGE_SIZE * page), PAGE_SIZE);
}

void ScreenPageStore::restorePage(int page) {
  if (page < 0 || page >= PAGE_COUNT) return;
  farMove(pageStoreSegment, static_cast<std::uint16_t>(PAGE_SIZE * page), videoSegment, 0, PAGE_SIZE);
}

void ScreenPageStore::farMove(std::uint16_t sourceSegment, std::uint16_t sourceOffset,
                              std::uint16_t targetSegment, std::uint16_t targetOffset, std::uint16_t count) {
  pc_.memory.farMove(sourceSegment, sourceOffset, targetSegment, targetOffset, count);
}

int ScreenPageStore::loadImageFile(std::string_view name, std::uint32_t minimumLength) {
  Disk& disk = pc_.disk;
  int handle = 0;
  if (int error = disk.open(name, OpenMode::INPUT, handle); error != dos::OK) return error;

  // Read everything first: the store is touched only once the whole image is there.
  std::string header;
  std::string data;
  int error = disk.readBytes(handle, IMAGE_HEADER, header);
  if (error == dos::OK && header.size() < IMAGE_HEADER) error = dos::INPUT_PAST_END;
  std::uint32_t length = 0;
  if (error == dos::OK) {
    length = static_cast<std::uint8_t>(header[5]) + 256u * static_cast<std::uint8_t>(header[6]);
    if (static_cast<std::uint8_t>(header[0]) != IMAGE_MARK || length > PAGE_STORE_BYTES ||
        length < minimumLength) {
      error = dos::BAD_FILE_MODE;
    }
  }
  if (error == dos::OK) error = disk.readBytes(handle, length, data);
  if (error == dos::OK && data.size() < length) error = dos::INPUT_PAST_END;
  static_cast<void>(disk.close(handle));  // read only: its closing has nothing to fail
  if (error != dos::OK) return error;

  // In one piece where the store wraps round neither its segment nor the
  // megabyte: the images (28 kB) are copied at every start.
  const std::uint32_t start = Memory::linear(pageStoreSegment, 0);
  if (length <= 0x10000 && start + length <= Memory::SIZE) {
    std::memcpy(pc_.memory.data() + start, data.data(), length);
    return dos::OK;
  }
  for (std::uint32_t i = 0; i < length; ++i) {
    pc_.memory.setByte(pageStoreSegment, static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(data[i]));
  }
  return dos::OK;
}

}  // namespace zpa
