#pragma once
// libvterm as the terminal that checks the front end: it takes the frame
// writer's bytes as a real terminal would, and its screen, colours and cursor
// are compared with the program's video memory; its key encoder produces the
// bytes a terminal sends for a key.

#include <fcntl.h>
#include <unistd.h>
#include <vterm.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "host/terminal/Charset.h"
#include "host/terminal/FrameWriter.h"
#include "host/terminal/TerminalCodes.h"

namespace zpa {
// Keys in failure messages: "char 13" or "scan 72".
inline void PrintTo(Key k, std::ostream* out) {
  *out << (k.isExtended() ? "scan " : "char ") << static_cast<int>(k.isExtended() ? k.scan : k.code);
}
}  // namespace zpa

namespace zpa::terminal::test {

// A terminal type and character set under test; the codes come from this
// machine's terminfo entry.
struct TerminalCase {
  const char* term;
  Charset charset;
};
inline void PrintTo(const TerminalCase& c, std::ostream* out) {
  *out << c.term << " " << static_cast<int>(c.charset);
}

// The codes of a terminfo entry; nothing when this machine lacks it.
inline std::optional<TerminalCodes> terminfoCodes(const std::string& term) {
  const int fd = ::open("/dev/null", O_WRONLY);
  std::string used;
  std::optional<TerminalCodes> codes;
  if (setUpTerminfo(term, fd, used) && used == term) codes = TerminalCodes::fromCurrentTerminal(used);
  releaseTerminfo();
  ::close(fd);
  return codes;
}

class Vterm {
 public:
  // charset: how the terminal reads bytes 0xA0 and up (libvterm itself knows
  // only UTF-8, so single bytes of an 8-bit set are widened before it).
  explicit Vterm(Charset charset = Charset::UTF8, int rows = 25, int columns = 80) : charset_(charset) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &Vterm::termProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
  }
  ~Vterm() { vterm_free(vt_); }
  Vterm(const Vterm&) = delete;
  Vterm& operator=(const Vterm&) = delete;

  void feed(std::string_view bytes) {
    std::string in;
    for (char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      const char32_t cp = decodeByte(charset_, b);
      in += cp ? encodeCharacter(Charset::UTF8, cp) : std::string(1, c);
    }
    vterm_input_write(vt_, in.data(), in.size());
  }

  struct Seen {
    char32_t ch = U' ';
    int fg = -1, bg = -1;  // colour numbers; -1 the terminal's default
    bool bold = false, underline = false, blink = false, reverse = false;
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  Seen cell(int row, int column) const {  // 1-based
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    Seen s;
    s.ch = c.chars[0] ? c.chars[0] : U' ';
    // libvterm draws the VT100's "less/greater than or equal" slanted.
    if (s.ch == 0x2A7D) s.ch = 0x2264;
    if (s.ch == 0x2A7E) s.ch = 0x2265;
    s.fg = colour(c.fg, true);
    s.bg = colour(c.bg, false);
    s.bold = c.attrs.bold;
    s.underline = c.attrs.underline != 0;
    s.blink = c.attrs.blink;
    s.reverse = c.attrs.reverse;
    return s;
  }
  int cursorRow() const { return cursor().row + 1; }
  int cursorColumn() const { return cursor().col + 1; }
  bool cursorVisible() const { return visible_; }
  int cursorShape() const { return shape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool cursorBlinks() const { return blink_; }

  // The bytes the terminal sends for a key.
  std::string key(VTermKey key, VTermModifier mods = VTERM_MOD_NONE) {
    vterm_keyboard_key(vt_, key, mods);
    return output();
  }
  std::string character(char32_t c, VTermModifier mods = VTERM_MOD_NONE) {
    vterm_keyboard_unichar(vt_, static_cast<uint32_t>(c), mods);
    return output();
  }

 private:
  static int colour(const VTermColor& c, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
    return 1000 + (c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue);  // never expected
  }
  VTermPos cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  std::string output() {
    std::string out;
    char buffer[256];
    while (const std::size_t n = vterm_output_read(vt_, buffer, sizeof buffer)) out.append(buffer, n);
    return out;
  }
  static int termProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Vterm*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->visible_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->shape_ = value->number;
    if (prop == VTERM_PROP_CURSORBLINK) self->blink_ = value->boolean;
    return 1;
  }

  Charset charset_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool visible_ = true;
  int shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool blink_ = true;
};

// What a terminal must show for a cell of video memory: the 16 text-mode
// colours where it has them (intensity as bold where it has only 8, blink as
// blink, else as a bright background, else as bold); on the monochrome
// adapter normal, intense, underlined, inverse and invisible.
inline Vterm::Seen expectedCell(Cell cell, const TerminalCodes& codes, bool monochrome, Charset charset) {
  static constexpr int TERMINAL_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int fg = cell.attr & 0x0F;
  const int bg = (cell.attr >> 4) & 7;
  const bool blink = (cell.attr & 0x80) != 0;
  std::uint8_t ch = cell.ch;
  Vterm::Seen s;
  if (monochrome) {
    if ((cell.attr & 0x77) == 0) {  // invisible: a blank in normal video
      ch = ' ';
      if (!codes.monochrome()) s.fg = 7, s.bg = 0;
      s.ch = FrameWriter::glyphFor(ch, charset, codes).shows;
      return s;
    }
    s.reverse = (fg & 7) == 0 && bg == 7;
    s.underline = (fg & 7) == 1 && bg == 0;
    s.bold = (fg & 8) != 0;
    s.blink = blink && !codes.blink.empty();
    if (!codes.monochrome()) {
      s.fg = (fg & 8) && codes.colours >= 16 ? 15 : 7;
      s.bg = 0;
      if (s.reverse) std::swap(s.fg, s.bg), s.reverse = false;
    }
  } else {
    s.fg = TERMINAL_COLOUR[fg & 7] + ((fg & 8) && codes.colours >= 16 ? 8 : 0);
    s.bold = (fg & 8) && codes.colours < 16;
    s.bg = TERMINAL_COLOUR[bg];
    if (blink) {
      if (!codes.blink.empty())
        s.blink = true;
      else if (codes.colours >= 16)
        s.bg += 8;
      else
        s.bold = true;
    }
  }
  s.ch = FrameWriter::glyphFor(ch, charset, codes).shows;
  return s;
}

// Every difference between what the terminal shows and the frame (at most a
// few, described), or "" when it shows the frame exactly.
inline std::string differences(const Vterm& vt, const Frame& frame, const TerminalCodes& codes,
                               bool monochrome, Charset charset) {
  std::string out;
  int count = 0;
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
      if (codes.lastCellScrolls && r == SCREEN_ROWS && c == SCREEN_COLUMNS) continue;
      const Vterm::Seen want = expectedCell(frame.at(r, c), codes, monochrome, charset);
      const Vterm::Seen got = vt.cell(r, c);
      if (want == got) continue;
      if (++count > 3) continue;
      out += "cell " + std::to_string(r) + "," + std::to_string(c) + " (byte " +
             std::to_string(frame.at(r, c).ch) + " attr " + std::to_string(frame.at(r, c).attr) +
             "): shows U+" + std::to_string(got.ch) + " fg " + std::to_string(got.fg) + " bg " +
             std::to_string(got.bg) + (got.bold ? " bold" : "") + (got.underline ? " underline" : "") +
             (got.blink ? " blink" : "") + (got.reverse ? " reverse" : "") + ", wanted U+" +
             std::to_string(want.ch) + " fg " + std::to_string(want.fg) + " bg " + std::to_string(want.bg) +
             (want.bold ? " bold" : "") + (want.underline ? " underline" : "") +
             (want.blink ? " blink" : "") + (want.reverse ? " reverse" : "") + "\n";
    }
  }
  if (count > 3) out += std::to_string(count - 3) + " more cells differ\n";
  if (!codes.civis.empty() && vt.cursorVisible() != frame.cursorVisible)
    out += std::string("cursor ") + (frame.cursorVisible ? "hidden" : "shown") + "\n";
  if (frame.cursorVisible) {
    const int row = std::clamp(frame.cursorRow, 1, SCREEN_ROWS);
    const int column = std::clamp(frame.cursorColumn, 1, SCREEN_COLUMNS);
    if (vt.cursorRow() != row || vt.cursorColumn() != column)
      out += "cursor at " + std::to_string(vt.cursorRow()) + "," + std::to_string(vt.cursorColumn()) +
             ", wanted " + std::to_string(row) + "," + std::to_string(column) + "\n";
    // The adapter's cursor blinks: a blinking underline, or a blinking block for insert.
    const int shape =
        frame.shape == CursorShape::INSERT ? VTERM_PROP_CURSORSHAPE_BLOCK : VTERM_PROP_CURSORSHAPE_UNDERLINE;
    if (!codes.cursorStyle.empty() && (vt.cursorShape() != shape || !vt.cursorBlinks()))
      out += "cursor shape " + std::to_string(vt.cursorShape()) +
             (vt.cursorBlinks() ? " blinking" : " steady") + ", wanted " + std::to_string(shape) +
             " blinking\n";
  }
  return out;
}

}  // namespace zpa::terminal::test
