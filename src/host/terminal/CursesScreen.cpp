/*
 * Draws whole frames of code page 437 cells through ncurses. The constructor opens a terminal on
 * its own copies of two descriptors, draw() writes every cell into stdscr and leaves it to curses
 * to send what changed, and end() leaves curses mode. While screen_ is null, or once ended_ is
 * set, draw(), invalidate(), resize() and end() do nothing.
 */
#include "host/terminal/CursesScreen.h"

#include <curses.h>
#include <unistd.h>

#include <array>

#include "platform/Cp437.h"

namespace zpa::terminal {

namespace {
// Indexed by the text-mode colour number, which has red and blue the other way round from curses:
// 1 gives COLOR_BLUE, which is 4.
constexpr std::array<short, 8> TERMINAL_COLOUR = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
}

CursesScreen::CursesScreen(const std::string& term, int outputFd, int inputFd, bool monochrome)
    : monochrome_(monochrome) {
  // The streams get duplicates, so closing them in the destructor leaves the caller's descriptors
  // open.
  out_ = fdopen(dup(outputFd), "w");
  in_ = fdopen(dup(inputFd), "r");
  if (!out_ || !in_) return;
  screen_ = newterm(term.c_str(), out_, in_);
  if (!screen_) return;
  set_term(screen_);
  nonl();
  if (!monochrome_ && has_colors()) {
    start_color();
    const bool bright = COLORS >= 16;
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 8; ++bg) {
        const short f = static_cast<short>(TERMINAL_COLOUR[static_cast<std::size_t>(fg & 7)] +
                                           (bright && fg >= 8 ? 8 : 0));
        // Pair 0 is curses' own default, hence the 1: foreground 14 on background 1 is pair 114,
        // the last is 128. draw() must compute the same number.
        init_pair(static_cast<short>(1 + fg * 8 + bg), f, TERMINAL_COLOUR[static_cast<std::size_t>(bg)]);
      }
    }
  }
}

CursesScreen::~CursesScreen() {
  end();
  // The screen goes before the streams it writes to.
  if (screen_) delscreen(screen_);
  if (out_) fclose(out_);
  if (in_) fclose(in_);
}

void CursesScreen::draw(const Frame& frame) {
  if (!screen_ || ended_) return;
  const bool bright = COLORS >= 16;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
      const Cell cell = frame.at(r, c);
      wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), 0};
      attr_t attrs = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
      short pair = 0;
      const int fg = cell.attr & 0x0F;
      const int bg = (cell.attr >> 4) & 7;
      if (monochrome_) {
        if ((fg & 7) == 0 && bg == 0) text[0] = L' ';
        // Attribute 0x70 becomes reverse, 0x01 underline, and 0x00 or 0x08 a blank.
        if ((fg & 7) == 0 && bg == 7) attrs |= A_REVERSE;
        if ((fg & 7) == 1 && bg == 0) attrs |= A_UNDERLINE;
        if (fg & 8) attrs |= A_BOLD;
      } else {
        pair = static_cast<short>(1 + fg * 8 + bg);
        if ((fg & 8) && !bright) attrs |= A_BOLD;
      }
      cchar_t cc;
      setcchar(&cc, text, attrs, pair, nullptr);
      mvwadd_wch(stdscr, r - 1, c - 1, &cc);
    }
  }
  curs_set(frame.cursorVisible ? (frame.shape == CursorShape::INSERT ? 2 : 1) : 0);
  wmove(stdscr, frame.cursorRow - 1, frame.cursorColumn - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesScreen::invalidate() {
  // Marking curscr makes the next doupdate() repaint the whole terminal.
  if (screen_ && !ended_) clearok(curscr, TRUE);
}

void CursesScreen::resize(int rows, int columns) {
  if (screen_ && !ended_) resize_term(rows, columns);
}

void CursesScreen::end() {
  if (screen_ && !ended_) {
    endwin();
    ended_ = true;
  }
}

}  // namespace zpa::terminal
