#pragma once
// The text-block area of the program rig, wired into the editor (F10) and the
// text menu (item 6), and .TBS files made to order.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EditorFixture.h"
#include "editor/TextBlocks.h"
#include "records/RecordFile.h"

namespace zpa::test {

using BlockList = std::vector<std::pair<std::string, std::string>>;  // name, text (UTF-8)

// One 78-byte block record: name (5) and text (72) blank-filled, one byte spare.
inline std::string tbsRecord(std::string_view name, std::string_view text) {
  std::string bytes = cp437(name);
  bytes.resize(5, ' ');
  bytes += cp437(text);
  bytes.resize(77, ' ');
  return bytes + " ";
}

// A .TBS file with these blocks; the header counts them unless header is given.
inline std::string tbsFile(const BlockList& blocks, int header = -1) {
  const int last = header >= 0 ? header : static_cast<int>(blocks.size()) + 2;
  std::string bytes = " " + std::to_string(last);
  bytes.resize(78, ' ');
  bytes += std::string(78, ' ');
  for (const auto& [name, text] : blocks) bytes += tbsRecord(name, text);
  return bytes;
}

// n blocks named B1, B2, ... with the text "Baustein i".
inline BlockList numberedBlocks(int n) {
  BlockList blocks;
  for (int i = 1; i <= n; ++i) blocks.emplace_back("B" + std::to_string(i), "Baustein " + std::to_string(i));
  return blocks;
}

class TextBlocksTest : public EditorTest {
 protected:
  TextBlocks& blocks() { return rig().owners.textBlocks; }
  // A program started afresh, with no block file loaded.
  void startWithoutBlocks() { rig_.reset(); }

  // Writes the file and loads it as the current block file.
  void load(const std::string& name, const std::string& bytes) {
    dir.write(name, bytes);
    blocks().tbsFileName() = name;
    blocks().loadBlocks();
  }

  std::string message() { return trimmed(cells(21, 12, 77)); }
  // The block names in memory, in order.
  std::vector<std::string> names() {
    std::vector<std::string> result;
    for (int i = 1; i <= blocks().blockCount(); ++i) result.push_back(toUtf8(blocks().blockName(i)));
    return result;
  }
};

}  // namespace zpa::test
