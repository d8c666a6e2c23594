/*
 * Turns a terminfo entry into a plain TerminalCodes value, or fills one with fixed xterm strings
 * that need no entry. The order matters: setUpTerminfo() makes an entry ncurses's current one,
 * fromCurrentTerminal() copies its capabilities out, and only then may releaseTerminfo() free it.
 * A string the entry lacks becomes an empty one, which the later checks use to switch dependent
 * features off. Strings with parameters stay in terminfo notation until expand() fills the numbers
 * in.
 */
#include "host/terminal/TerminalCodes.h"

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include <array>

namespace zpa::terminal {

namespace {

std::string capability(const char* capName) {
  const char* s = tigetstr(capName);
  // (char*)-1 is how tigetstr says "no string capability": its documented answer, not an address.
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};  // NOLINT(performance-no-int-to-ptr)
  return s;
}

std::string withoutPadding(std::string s) {
  // The search goes on from the same place, because erasing moves the following text there:
  // "A$<5>B" becomes "AB". A "$<" without its ">" ends the loop and stays in the string.
  for (std::size_t at = s.find("$<"); at != std::string::npos; at = s.find("$<", at)) {
    const std::size_t end = s.find('>', at);
    if (end == std::string::npos) break;
    s.erase(at, end - at + 1);
  }
  return s;
}

struct NamedKey {
  const char* capName;
  Key key;
};

}  // namespace

std::string TerminalCodes::expand(const std::string& cap, int first, int second) {
  if (cap.empty()) return {};
  // tiparm() returns a buffer that ncurses reuses, so the result is copied out at once. Terminfo
  // rows and columns count from 0: xterm's cup with 24 and 0 gives ESC [ 25 ; 1 H, the %i adding
  // the one.
  const char* s = tiparm(cap.c_str(), first, second);
  return s ? withoutPadding(s) : std::string();
}

TerminalCodes TerminalCodes::fromCurrentTerminal(std::string name) {
  TerminalCodes c;
  c.name = std::move(name);
  auto get = [](const char* capName) { return withoutPadding(capability(capName)); };
  c.cup = get("cup");
  c.hpa = get("hpa");
  c.vpa = get("vpa");
  c.cuf = get("cuf");
  c.cub = get("cub");
  c.cuu = get("cuu");
  c.cud = get("cud");
  c.cuf1 = get("cuf1");
  c.cub1 = get("cub1");
  c.cuu1 = get("cuu1");
  c.cud1 = get("cud1");
  c.cr = get("cr");
  c.lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  c.saveCursor = get("sc");
  c.restoreCursor = get("rc");
  c.sgr0 = get("sgr0");
  c.bold = get("bold");
  c.blink = get("blink");
  c.underline = get("smul");
  c.reverse = get("rev");
  c.setaf = get("setaf");
  c.setab = get("setab");
  c.colours = tigetnum("colors");
  // tigetnum() answers with a negative number when the entry has no such count.
  if (c.colours < 0) c.colours = 0;
  if (c.setaf.empty() || c.setab.empty()) c.colours = 0;
  c.clearScreen = get("clear");
  c.civis = get("civis");
  c.cnorm = get("cnorm");
  c.cursorStyle = get("Ss");
  c.cursorStyleReset = get("Se");
  c.enterAltScreen = get("smcup");
  c.exitAltScreen = get("rmcup");
  c.keypadOn = get("smkx");
  c.keypadOff = get("rmkx");
  c.pasteOn = get("BE");
  c.pasteOff = get("BD");
  // Many entries of terminals that have the mode do not say so (screen, which
  // tmux sets, among them): an entry with xterm's alternate screen has xterm's
  // private modes, and a terminal ignores a private mode it does not know.
  if (c.pasteOn.empty() && c.enterAltScreen.starts_with("\x1b[?1049h")) {
    c.pasteOn = "\x1b[?2004h";
    c.pasteOff = "\x1b[?2004l";
  }
  // Pasting with marks is only switched on where it can be switched off again on leaving.
  if (c.pasteOff.empty()) c.pasteOn.clear();
  c.bellCode = get("bel");
  c.enterAcs = get("smacs");
  c.exitAcs = get("rmacs");
  c.enableAcs = get("enacs");
  // Taken without withoutPadding(): this is a table of character pairs, and erasing from it would
  // shift the pairs behind.
  c.acsPairs = capability("acsc");
  if (c.enterAcs.empty() || c.exitAcs.empty()) c.acsPairs.clear();
  c.metaSetsEighthBit = tigetflag("km") > 0;
  // ECMA-48 attributes: the entry's own strings say so.
  c.ansiAttributes =
      (c.bold == "\x1b[1m") && (c.reverse.empty() || c.reverse == "\x1b[7m") &&
      (c.colours == 0 || (expand(c.setaf, 1) == "\x1b[31m" && expand(c.setab, 1) == "\x1b[41m"));
  // Colours 8 to 15 count only if the entry writes them as xterm does, colour 9 as ESC [ 91 m. An
  // entry that gives ESC [ 39 m there goes down to 8 colours. This needs ansiAttributes decided
  // first.
  if (c.colours >= 16 && c.ansiAttributes && expand(c.setaf, 9) != "\x1b[91m") c.colours = 8;

  using namespace keys;
  const std::array<NamedKey, 27> named = {{
      {"kcuu1", Key::extended(SCAN_UP)},         {"kcud1", Key::extended(SCAN_DOWN)},
      {"kcub1", Key::extended(SCAN_LEFT)},       {"kcuf1", Key::extended(SCAN_RIGHT)},
      {"khome", Key::extended(SCAN_HOME)},       {"kend", Key::extended(SCAN_END)},
      {"kpp", Key::extended(SCAN_PGUP)},         {"knp", Key::extended(SCAN_PGDN)},
      {"kich1", Key::extended(SCAN_INS)},        {"kdch1", Key::extended(SCAN_DEL)},
      {"kb2", Key::extended(SCAN_CENTER)},       {"kcbt", Key::extended(SCAN_SHIFT_TAB)},
      {"kent", Key::character(ENTER)},           {"kLFT5", Key::extended(SCAN_CTRL_LEFT)},
      {"kRIT5", Key::extended(SCAN_CTRL_RIGHT)}, {"kEND5", Key::extended(SCAN_CTRL_END)},
      {"kHOM5", Key::extended(SCAN_CTRL_HOME)},  {"kPRV5", Key::extended(SCAN_CTRL_PGUP)},
      {"kNXT5", Key::extended(SCAN_CTRL_PGDN)},  {"kf1", Key::extended(SCAN_F1)},
      {"kf2", Key::extended(SCAN_F2)},           {"kf3", Key::extended(SCAN_F3)},
      {"kf4", Key::extended(SCAN_F4)},           {"kf5", Key::extended(SCAN_F5)},
      {"kf6", Key::extended(SCAN_F6)},           {"kf7", Key::extended(SCAN_F7)},
      {"kf8", Key::extended(SCAN_F8)},
  }};
  for (const auto& k : named) {
    // The length test drops keys the entry lacks (empty) and those sent as a single byte, such as
    // a cursor-left that is just a backspace.
    if (auto s = capability(k.capName); s.size() >= 2) c.keySequences.emplace_back(s, k.key);
  }
  for (const auto& [capName, key] :
       {std::pair{"kf9", Key::extended(SCAN_F9)}, std::pair{"kf10", Key::extended(SCAN_F10)}}) {
    if (auto s = capability(capName); s.size() >= 2) c.keySequences.emplace_back(s, key);
  }
  return c;
}

// enableAcs and keySequences stay empty here, so a KeyParser set up from these codes has its
// built-in decoding alone.
TerminalCodes TerminalCodes::xterm() {
  TerminalCodes c;
  c.name = "xterm-256color";
  c.cup = "\x1b[%i%p1%d;%p2%dH";
  c.hpa = "\x1b[%i%p1%dG";
  c.vpa = "\x1b[%i%p1%dd";
  c.cuf = "\x1b[%p1%dC";
  c.cub = "\x1b[%p1%dD";
  c.cuu = "\x1b[%p1%dA";
  c.cud = "\x1b[%p1%dB";
  c.cuf1 = "\x1b[C";
  c.cub1 = "\b";
  c.cuu1 = "\x1b[A";
  c.cud1 = "\n";
  c.cr = "\r";
  // The literal is split because a hex escape takes every hex digit that follows: "\x1b7" would be
  // read as one number.
  c.saveCursor =
      "\x1b"
      "7";
  c.restoreCursor =
      "\x1b"
      "8";
  c.ansiAttributes = true;
  c.colours = 256;
  c.sgr0 = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.blink = "\x1b[5m";
  c.underline = "\x1b[4m";
  c.reverse = "\x1b[7m";
  // Three ranges: 1 gives ESC [ 31 m, 9 gives ESC [ 91 m (9 - 8 = 1 after the 9), and 200 gives
  // ESC [ 38 ; 5 ; 200 m.
  c.setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
  c.setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  c.clearScreen = "\x1b[H\x1b[2J";
  c.civis = "\x1b[?25l";
  c.cnorm = "\x1b[?12l\x1b[?25h";
  c.cursorStyle = "\x1b[%p1%d q";
  c.cursorStyleReset = "\x1b[2 q";
  c.enterAltScreen = "\x1b[?1049h";
  c.exitAltScreen = "\x1b[?1049l";
  c.keypadOn = "\x1b[?1h\x1b=";
  c.keypadOff = "\x1b[?1l\x1b>";
  c.pasteOn = "\x1b[?2004h";
  c.pasteOff = "\x1b[?2004l";
  c.bellCode = "\a";
  c.enterAcs = "\x1b(0";
  c.exitAcs = "\x1b(B";
  c.acsPairs = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  c.metaSetsEighthBit = true;
  return c;
}

char TerminalCodes::acsCharacter(char vt100) const {
  // Pairs start at even places; an odd character left at the end is never read.
  for (std::size_t i = 0; i + 1 < acsPairs.size(); i += 2) {
    if (acsPairs[i] == vt100) return acsPairs[i + 1];
  }
  return 0;
}

void releaseTerminfo() {
  // del_curterm() also clears cur_term when it frees the current entry, so a repeated call does
  // nothing.
  if (cur_term) del_curterm(cur_term);
}

bool setUpTerminfo(const std::string& term, int fd, std::string& used) {
  releaseTerminfo();
  int error = 0;
  // With somewhere to put the error, setupterm() returns on an unknown terminal; given a null
  // pointer it would print a message and end the program.
  if (!term.empty() && setupterm(term.c_str(), fd, &error) == OK) {
    used = term;
    return true;
  }
  if (setupterm("xterm-256color", fd, &error) == OK) {
    used = "xterm-256color";
    return true;
  }
  return false;
}

}  // namespace zpa::terminal
