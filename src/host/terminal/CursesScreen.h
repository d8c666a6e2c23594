#pragma once
// The other way to draw a frame: through ncurses' own screen update. Kept so
// the two can be measured against each other (ZPA_TERMINAL_OUTPUT=curses);
// the frame writer is the default.

#include <cstdio>
#include <string>

#include "host/terminal/FrameWriter.h"

struct screen;

namespace zpa::terminal {

class CursesScreen {
 public:
  CursesScreen(const std::string& term, int outputFd, int inputFd, bool monochrome);
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  bool ready() const { return screen_ != nullptr; }
  void draw(const Frame& frame);
  // Everything is drawn again at the next frame.
  void invalidate();
  void resize(int rows, int columns);
  // Leaves curses mode (main screen, cursor); the caller restores the modes.
  void end();

 private:
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  ::screen* screen_ = nullptr;
  bool monochrome_;
  bool ended_ = false;
};

}  // namespace zpa::terminal
