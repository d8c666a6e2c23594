#pragma once
// The editor's window geometry and its state variables, which persist from
// one visit of the editor to the next while the text menu runs.

#include <cstdint>

#include "platform/TextFormat.h"

namespace zpa {

struct EditorWindow {
  int topRow = 2;
  int height = 18;
  int bottomRow = 19;
  int windowBytes = 18 * SCREEN_ROW_BYTES;
  int topRowOffset = SCREEN_ROW_BYTES;
  int pageStep = 16;
  int firstTextLine = 0;
  int lastTextLine = TEXT_LINES - 1;
  int highestTopLine = 50;
  int lineStoreIndex = TEXT_LINES;
};

struct EditorState {
  int topLine = 0;
  int currentLine = 0;
  int cursorRow = 2;
  int cursorColumn = 1;
  int leftMargin = 1;
  int rightMargin = TEXT_COLUMNS;
  int warningColumn = 73;
  int insertMode = 0;
  int textChanged = 0;
};

}  // namespace zpa
