#pragma once
// The control strings of the terminal in use, taken from its terminfo entry
// once at start-up and kept as plain strings, so the frame writer can be
// tested with any set of codes.

#include <string>
#include <utility>
#include <vector>

#include "platform/Key.h"

namespace zpa::terminal {

struct TerminalCodes {
  std::string name;  // the terminfo entry used

  // Cursor movement. The parameterised ones are in terminfo notation and
  // expanded with expand(); empty when the terminal lacks them.
  std::string cup, hpa, vpa, cuf, cub, cuu, cud;
  std::string cuf1, cub1, cuu1, cud1, cr;
  std::string saveCursor, restoreCursor;  // sc, rc: position and attributes
  // Automatic margins without xenl: writing the last cell of the last row scrolls.
  bool lastCellScrolls = false;

  // Attributes. When ansiAttributes is set the terminal takes ECMA-48 SGR
  // numbers (ESC [ 1 ; 34 ; 47 m), which the writer combines itself; the
  // strings are used otherwise.
  bool ansiAttributes = false;
  int colours = 0;  // below 8: a terminal without colours
  std::string sgr0, bold, blink, underline, reverse, setaf, setab;

  std::string clearScreen;
  std::string civis, cnorm;
  std::string cursorStyle, cursorStyleReset;  // Ss with the DECSCUSR number, Se
  std::string enterAltScreen, exitAltScreen;  // smcup, rmcup
  std::string keypadOn, keypadOff;            // smkx, rmkx
  // Bracketed paste on and off (BE, BD): pasted text comes between two marks
  // instead of as typed keys. Empty where the terminal has no such mode.
  std::string pasteOn, pasteOff;
  std::string bellCode;
  // The alternate character set for line drawing where the character set of
  // the locale has no box glyphs: enter, leave, enable once (smacs, rmacs,
  // enacs), and acsc's pairs of VT100 character and the terminal's own.
  std::string enterAcs, exitAcs, enableAcs, acsPairs;
  // km: the terminal's Meta key sets the eighth bit of the character.
  bool metaSetsEighthBit = false;

  // The sequences the entry names for the keys the program knows.
  std::vector<std::pair<std::string, Key>> keySequences;

  bool monochrome() const { return colours < 8; }
  // The terminal's byte for a VT100 line-drawing character (q, x, l, ...), or
  // 0 when it has none.
  char acsCharacter(char vt100) const;

  // After a successful setupterm: everything from the current terminal.
  static TerminalCodes fromCurrentTerminal(std::string name);
  // Codes of an xterm, without terminfo (for tests and as a last resort).
  static TerminalCodes xterm();

  // A parameterised string with its parameters filled in; padding removed.
  static std::string expand(const std::string& capability, int first, int second = 0);
};

// Loads the terminfo entry for term (falling back to xterm-256color when it has
// none) for the terminal on fd. False when not even the fallback exists.
bool setUpTerminfo(const std::string& term, int fd, std::string& used);
// Frees the loaded entry once its codes are taken (expand() needs no entry).
void releaseTerminfo();

}  // namespace zpa::terminal
