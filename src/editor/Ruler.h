#pragma once
// The ruler: one line of 80 characters on screen row 1 whose marks are the
// margins ("[" left of the left margin, "]" right of the right margin) and the
// tab stops ("T"). Also the ruler files (.TAB) of item "Rand/Tab".

#include <cstdint>
#include <string>
#include <string_view>

#include "dialog/ErrorHandler.h"
#include "dialog/FileDialogs.h"
#include "dialog/MessageLine.h"
#include "editor/EditorState.h"
#include "platform/Machine.h"
#include "platform/TextFormat.h"

namespace zpa {

// The ruler spans a text line.
inline constexpr int RULER_LENGTH = TEXT_COLUMNS;
inline constexpr int RULER_ROW = 1;

class Ruler {
 public:
  Ruler(Machine& pc, MessageLine& messages, ErrorHandler& errors, FileDialogs& files, EditorState& state);

  // The ruler line, always exactly 80 CP437 characters.
  const std::string& text() const { return ruler_; }
  // Takes a ruler read from a file: a longer one is cut after column 80, a
  // shorter one is filled up with the fill character.
  void setText(std::string_view ruler);

  // 80 fill characters; margins 1 and 80, warning column 73.
  void resetRuler();
  // Margins from the marks, ruler shown on row 1, cursor column kept inside.
  void applyRuler();
  // Writes the ruler at row 1, column 1 in colour 7 on 0.
  void showRuler();

  // Tab and Shift+Tab: move the cursor column (the caller switches insert off).
  void nextTabStop();
  void previousTabStop();

  // Alt+F5..F10. Each writes the ruler again; the cursor does not move.
  void setRightMargin();     // Alt+F5
  void removeRightMargin();  // Alt+F6
  void setTabStop();         // Alt+F7
  void clearMark();          // Alt+F8
  void setLeftMargin();      // Alt+F9
  void removeLeftMargin();   // Alt+F10
  // The command of an Alt+F5..F10 scan code (108-113); other codes do nothing.
  void rulerCommand(std::uint8_t scan);

  // Start-up: STANDARD.TAB into the ruler; a missing or unreadable file keeps
  // the default ruler without a message. The margins follow at applyRuler.
  void loadStandardRuler();

  // Item "Rand/Tab" (argument: the base name); each sets operationCompleted.
  void loadRuler(std::string_view baseName);
  void saveRuler(std::string_view baseName);
  void deleteRuler(std::string_view baseName);

  // The last ruler file named in the dialog, with ".TAB"; starts empty.
  std::string tabFileName;

 private:
  Machine& pc_;
  MessageLine& messages_;
  ErrorHandler& errors_;
  FileDialogs& files_;
  EditorState& state_;
  std::string ruler_;
};

}  // namespace zpa
