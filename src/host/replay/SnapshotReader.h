#pragma once
// The text form of a snapshot read back into the cells it shows, so that a
// stored snapshot can be drawn as a picture without running the program.

#include <optional>
#include <string>
#include <string_view>

#include "host/replay/ScreenPicture.h"

namespace zpa::replay {

struct SnapshotRead {
  std::optional<ScreenCells> cells;
  std::string error;  // when cells is empty: why, with the line number
};

// The first snapshot in text, which must carry its attribute rows (--attrs).
SnapshotRead readSnapshot(std::string_view text);

}  // namespace zpa::replay
