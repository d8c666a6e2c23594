#pragma once
// Address and article data in the text: the editor's F1 opens the address
// screen over the text, F2 writes the salutation line of the address shown
// last, F4 its whole address block, and F3 makes room in the window for the
// article selection, which writes priced article lines.

#include <string_view>

#include "dialog/DialogCore.h"
#include "dialog/ErrorHandler.h"
#include "dialog/FieldInput.h"
#include "dialog/Mask.h"
#include "dialog/MenuBar.h"
#include "dialog/MessageLine.h"
#include "editor/Editor.h"
#include "editor/EditorState.h"
#include "editor/TextBuffer.h"
#include "platform/Machine.h"
#include "platform/ScreenPageStore.h"
#include "records/ArticleSelection.h"
#include "records/RecordFile.h"
#include "records/RecordScreen.h"

namespace zpa {

struct RecordInsertionContext : DialogContext {
  RecordScreen& records;
  CurrentRecordFiles& currentFiles;
  Editor& editor;
  EditorWindow& window;
  EditorState& state;
  TextBuffer& buffer;
};

class RecordInsertion {
 public:
  explicit RecordInsertion(const RecordInsertionContext& c);
  RecordInsertion(const RecordInsertion&) = delete;
  RecordInsertion& operator=(const RecordInsertion&) = delete;

  // Sets the editor's F1-F4 to the actions below.
  void connect(EditorHooks& hooks);

  void addressScreen();       // F1
  void insertAddressLine();   // F2
  void articleSelection();    // F3
  void insertAddressBlock();  // F4

  // The rightmost cursor column for an address: line 2 (41 characters, three
  // columns right of the cursor) then still ends at column 80.
  static constexpr int LAST_ADDRESS_COLUMN = 37;

 private:
  // Message 19 or 51 when no address can go at the cursor.
  bool addressFits();
  // CP437 text into the cells of the cursor's line from column on, in normal
  // video, cut at column 80.
  void writeAtCursor(int column, std::string_view cp437Text);

  Machine& pc_;
  MessageLine& messages_;
  MenuBar& menuBar_;
  ScreenPageStore& pages_;
  RecordScreen& records_;
  Editor& editor_;
  EditorWindow& window_;
  EditorState& state_;
  TextBuffer& buffer_;
  ArticleSelection selection_;
};

}  // namespace zpa
