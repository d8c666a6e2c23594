#pragma once
// Text blocks: named standard phrases (a name of up to 5 characters for a
// text of up to 72) from a .TBS record file, up to 200 of them held in memory.
// F10 in the editor replaces a typed name by its text, or lists the blocks
// after "#"; the text menu's item "Textbausteine" loads another file, lists
// the blocks or opens their maintenance.

#include <array>
#include <functional>
#include <string>

#include "base/Configuration.h"
#include "dialog/DialogCore.h"
#include "dialog/ErrorHandler.h"
#include "dialog/FileDialogs.h"
#include "dialog/MenuBar.h"
#include "dialog/MessageLine.h"
#include "editor/Editor.h"
#include "editor/EditorState.h"
#include "platform/Machine.h"
#include "platform/ScreenPageStore.h"
#include "records/RecordFile.h"

namespace zpa {

inline constexpr int MAX_BLOCKS = 200;

struct TextBlocksContext : DialogContext {
  CurrentRecordFiles& recordFiles;  // tbsFileName is its TEXT_BLOCK entry
  Editor& editor;
  EditorState& state;
};

class TextBlocks {
 public:
  explicit TextBlocks(TextBlocksContext context) : context_(context) {}

  // maintainRecords for TEXT_BLOCK without pickMode, on tbsFileName; the
  // records area installs it. Unset, "TBS-Verwaltung" does nothing.
  std::function<void()> maintainTextBlocks;

  // Start-up: tbsFileName = the configured standard file, then loadBlocks.
  void loadStandardTextBlocks();
  // Reads tbsFileName into memory. A file without blocks leaves the blocks in
  // memory as they were; only the first 200 of a longer file are taken.
  void loadBlocks();
  // The paged list of the loaded blocks over the screen (saved to page 0 and
  // restored). Sets operationCompleted = 1 unless no blocks are loaded.
  void showBlockList();
  // F10 in the editor, at the cursor.
  void insertBlock();
  // Item 6 of the text menu: "Datei laden", "Liste", "TBS-Verwaltung".
  void textBlockMenu();

  // The current block file, with its extension.
  std::string& tbsFileName() { return context_.recordFiles.fileName(RecordKind::TEXT_BLOCK); }

  int blockCount() const { return blockCount_; }
  // Block i, 1 .. blockCount, without trailing blanks.
  const std::string& blockName(int i) const { return names_.at(static_cast<std::size_t>(i - 1)); }
  const std::string& blockText(int i) const { return texts_.at(static_cast<std::size_t>(i - 1)); }

 private:
  void showListPage(int first, int last);
  void loadAnotherFile();
  void maintainBlocks();
  // The number (1 .. blockCount) of the first block with this name, or 0.
  int findBlock(const std::string& name) const;

  TextBlocksContext context_;
  std::array<std::string, MAX_BLOCKS> names_{};
  std::array<std::string, MAX_BLOCKS> texts_{};
  int blockCount_ = 0;
};

}  // namespace zpa
