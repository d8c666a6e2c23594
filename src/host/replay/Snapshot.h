#pragma once
// The text form of the screen the replay front end writes: a header line with
// the cursor state, 25 rows of 80 characters as UTF-8 and, when asked for,
// 25 rows of 160 hex digits with the attribute bytes.
//
//   === snap N LABEL cursor R,C visible|hidden shape A-B
//   ...25 rows...
//   --- attrs
//   ...25 rows...

#include <string>
#include <string_view>

#include "platform/Console.h"

namespace zpa::replay {

// number counts every snapshot of a run from 1; label may be empty.
std::string snapshotText(const Console& console, int number, std::string_view label, bool attributes);

}  // namespace zpa::replay
