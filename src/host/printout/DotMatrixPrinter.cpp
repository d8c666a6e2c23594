#include "host/printout/DotMatrixPrinter.h"

#include <algorithm>
#include <utility>

#include "codepage/Cp437.h"

namespace zpa {

namespace {

constexpr std::uint8_t ESC = 27;
constexpr int DEFAULT_LINE_SPACING = UNITS_PER_INCH / 6;
constexpr int DEFAULT_TAB_EVERY = 8;  // characters

// The twelve bytes the international character sets replace, and their
// characters in USA (0), France, Germany, UK, Denmark I, Sweden, Italy,
// Spain I, Japan, Norway, Denmark II, Spain II and Latin America (12).
// The byte zPA stores "§" in (its own character table shows byte 21 as "§").
// To a dot-matrix printer it is a control code without a meaning, which would
// make the sign vanish from every printed letter; the virtual printer prints it.
constexpr std::uint8_t SECTION_SIGN = 0x15;
constexpr std::array<std::uint8_t, 12> NATIONAL_BYTES = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                                         0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
constexpr std::array<std::array<char32_t, 12>, 13> NATIONAL_SETS = {{
    {U'#', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'},
    {U'#', U'$', U'à', U'°', U'ç', U'§', U'^', U'`', U'é', U'ù', U'è', U'¨'},
    {U'#', U'$', U'§', U'Ä', U'Ö', U'Ü', U'^', U'`', U'ä', U'ö', U'ü', U'ß'},
    {U'£', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'},
    {U'#', U'$', U'@', U'Æ', U'Ø', U'Å', U'^', U'`', U'æ', U'ø', U'å', U'~'},
    {U'#', U'¤', U'É', U'Ä', U'Ö', U'Å', U'Ü', U'é', U'ä', U'ö', U'å', U'ü'},
    {U'#', U'$', U'@', U'°', U'\\', U'é', U'^', U'ù', U'à', U'ò', U'è', U'ì'},
    {U'₧', U'$', U'@', U'¡', U'Ñ', U'¿', U'^', U'`', U'¨', U'ñ', U'}', U'~'},
    {U'#', U'$', U'@', U'[', U'¥', U']', U'^', U'`', U'{', U'|', U'}', U'~'},
    {U'#', U'¤', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'},
    {U'#', U'$', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'},
    {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'`', U'í', U'ñ', U'ó', U'ú'},
    {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'ü', U'í', U'ñ', U'ó', U'ú'},
}};

// How many parameter bytes follow an ESC command; commands with data or a
// list after their parameters continue in execute().
std::size_t parameterCount(std::uint8_t command) {
  switch (command) {
    case '-':
    case '!':
    case '3':
    case 'A':
    case '+':
    case 'J':
    case 'j':
    case 'x':
    case 'k':
    case 't':
    case 'R':
    case 'W':
    case 'w':
    case 'S':
    case 'q':
    case 'r':
    case 'U':
    case 's':
    case 'i':
    case 0x19:
    case 'l':
    case 'Q':
    case 'N':
    case 'a':
    case ' ':
    case '/':
    case 'm':
    case 'I':
    case '%':
    case 'p':
    case 'C':
    case 'b':
      return 1;
    case '$':
    case '\\':
    case 'c':
    case '?':
    case 'e':
    case 'f':
    case 'K':
    case 'L':
    case 'Y':
    case 'Z':
      return 2;
    case 'X':
    case ':':
    case '(':
    case '*':
    case '^':
    case '&':
      return 3;
    case '.':
      return 6;
    default:
      return 0;
  }
}

// Bytes per column of a bit image in ESC * mode m.
std::uint32_t bytesPerColumn(std::uint8_t mode) {
  if (mode >= 64) return 6;
  if (mode >= 32) return 3;
  return 1;
}

// The on/off parameter of a switch: 0 or '0' off, 1 or '1' on, else nothing.
int switchValue(std::uint8_t n) {
  if (n == 0 || n == '0') return 0;
  if (n == 1 || n == '1') return 1;
  return -1;
}

std::uint32_t word(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 8);
}

}  // namespace

DotMatrixPrinter::DotMatrixPrinter(Paper paper) : paper_(paper), size_(paperSize(paper)) {
  reset();
}

void DotMatrixPrinter::reset() {
  pitch_ = 10;
  condensed_ = doubleWidth_ = lineDoubleWidth_ = false;
  bold_ = doubleStrike_ = italic_ = underline_ = false;
  script_ = 0;
  extraSpace_ = 0;
  lineSpacing_ = DEFAULT_LINE_SPACING;
  leftMargin_ = 0;
  rightMargin_ = LINE_LENGTH;
  tabCount_ = 0;
  for (int at = DEFAULT_TAB_EVERY * cellWidth(); tabCount_ < MAX_TABS && at < LINE_LENGTH;
       at += DEFAULT_TAB_EVERY * cellWidth())
    tabs_[static_cast<std::size_t>(tabCount_++)] = at;
  verticalTabCount_ = 0;
  pageLength_ = size_.height - TOP_EDGE - BOTTOM_EDGE;
  bottomMargin_ = 0;
  characterSet_ = 0;
  italicTable_ = false;
  highBit_ = -1;
  // The paper does not move; the next character starts a line.
  x_ = leftMargin_;
}

int DotMatrixPrinter::pitchWidth() const {
  if (condensed_ && pitch_ == 10) return 21;  // 17.1 cpi
  if (condensed_ && pitch_ == 12) return 18;  // 20 cpi
  return UNITS_PER_INCH / pitch_;
}

int DotMatrixPrinter::cellWidth() const {
  return pitchWidth() * ((doubleWidth_ || lineDoubleWidth_) ? 2 : 1);
}

int DotMatrixPrinter::advance() const {
  return cellWidth() + extraSpace_ * ((doubleWidth_ || lineDoubleWidth_) ? 2 : 1);
}

int DotMatrixPrinter::pageEnd() const {
  return std::min(pageLength_, size_.height - TOP_EDGE - BOTTOM_EDGE) - bottomMargin_;
}

std::uint8_t DotMatrixPrinter::styleBits() const {
  std::uint8_t s = 0;
  if (bold_) s |= glyph_style::BOLD;
  if (doubleStrike_) s |= glyph_style::DOUBLE_STRIKE;
  if (italic_) s |= glyph_style::ITALIC;
  if (underline_) s |= glyph_style::UNDERLINE;
  if (script_ == 1) s |= glyph_style::SUPERSCRIPT;
  if (script_ == 2) s |= glyph_style::SUBSCRIPT;
  return s;
}

char32_t DotMatrixPrinter::characterOf(std::uint8_t byte) const {
  if (byte >= 0x80 || byte == SECTION_SIGN) return cp437ToUnicode(byte);
  const auto* at = std::find(NATIONAL_BYTES.begin(), NATIONAL_BYTES.end(), byte);
  if (at != NATIONAL_BYTES.end())
    return NATIONAL_SETS[static_cast<std::size_t>(characterSet_)]
                        [static_cast<std::size_t>(at - NATIONAL_BYTES.begin())];
  return byte;
}

void DotMatrixPrinter::feed(std::span<const std::uint8_t> bytes, PageSink& sink) {
  for (std::uint8_t byte : bytes) take(byte, sink);
}

void DotMatrixPrinter::endOfData() {
  mode_ = Mode::TEXT;
  afterSkip_ = Mode::TEXT;
  skip_ = 0;
  have_ = 0;
}

bool DotMatrixPrinter::ejectPrinted(PageSink& sink) {
  if (page_.glyphs.empty()) return false;
  formFeed(sink);
  return true;
}

void DotMatrixPrinter::startSkip(std::uint32_t bytes) {
  skip_ = bytes;
  mode_ = skip_ > 0 ? Mode::SKIP : Mode::TEXT;
}

void DotMatrixPrinter::take(std::uint8_t byte, PageSink& sink) {
  switch (mode_) {
    case Mode::TEXT:
      if (byte == ESC) {
        mode_ = Mode::ESCAPE;
      } else if (byte < 0x20) {
        control(byte, sink);
      } else {
        print(byte, sink);
      }
      return;
    case Mode::ESCAPE:
      startCommand(byte);
      if (mode_ == Mode::TEXT) execute(sink);
      return;
    case Mode::PARAMETERS:
      parameters_[have_++] = byte;
      if (have_ == need_) {
        mode_ = Mode::TEXT;
        execute(sink);
      }
      return;
    case Mode::SKIP:
      if (--skip_ == 0) mode_ = std::exchange(afterSkip_, Mode::TEXT);
      return;
    case Mode::TAB_LIST:
    case Mode::VERTICAL_TAB_LIST:
      takeTabByte(byte, mode_ == Mode::VERTICAL_TAB_LIST);
      return;
    case Mode::CHANNEL_LIST:
      // Vertical tabs of a channel: up to 16 values, ended by NUL.
      if (byte == 0 || ++listCount_ >= MAX_VERTICAL_TABS) mode_ = Mode::TEXT;
      return;
    case Mode::USER_CHARACTER:
      // Each character: three header bytes (left space, width, right space),
      // then three bytes per column of its width.
      parameters_[have_++] = byte;
      if (have_ == 3) {
        have_ = 0;
        const Mode next = --userCharactersLeft_ > 0 ? Mode::USER_CHARACTER : Mode::TEXT;
        const std::uint32_t data = 3u * parameters_[1];
        if (data > 0) {
          skip_ = data;
          afterSkip_ = next;
          mode_ = Mode::SKIP;
        } else {
          mode_ = next;
        }
      }
      return;
    case Mode::RASTER_COUNT:
      // Run-length coded raster: a count byte, then that many literal bytes or
      // one byte that stands for a run.
      if (byte < 128) {
        skip_ = static_cast<std::uint32_t>(byte) + 1;
        mode_ = Mode::RASTER_LITERAL;
      } else {
        skip_ = 257u - byte;
        mode_ = Mode::RASTER_REPEAT;
      }
      return;
    case Mode::RASTER_LITERAL:
      --rasterLeft_;
      if (rasterLeft_ == 0)
        mode_ = Mode::TEXT;
      else if (--skip_ == 0)
        mode_ = Mode::RASTER_COUNT;
      return;
    case Mode::RASTER_REPEAT:
      rasterLeft_ -= std::min(rasterLeft_, skip_);
      mode_ = rasterLeft_ == 0 ? Mode::TEXT : Mode::RASTER_COUNT;
      return;
  }
}

void DotMatrixPrinter::control(std::uint8_t byte, PageSink& sink) {
  switch (byte) {
    case 8:  // BS
      x_ = std::max(leftMargin_, x_ - advance());
      break;
    case 9:  // HT
      horizontalTab();
      break;
    case 10:  // LF: a new line at the left margin
      x_ = leftMargin_;
      lineDoubleWidth_ = false;
      lineFeed(lineSpacing_, sink);
      break;
    case 11:  // VT
      verticalTab(sink);
      break;
    case 12:  // FF
      formFeed(sink);
      break;
    case 13:  // CR
      x_ = leftMargin_;
      lineStart_ = page_.glyphs.size();
      break;
    case 14:  // SO: double width to the end of the line
      lineDoubleWidth_ = true;
      break;
    case 15:  // SI
      condensed_ = true;
      break;
    case 18:  // DC2
      condensed_ = false;
      break;
    case 20:  // DC4
      lineDoubleWidth_ = false;
      break;
    case 21:  // NAK has no meaning to the printer; zPA's texts hold "§" in it
      print(byte, sink);
      break;
    case 24:  // CAN: the line printed so far is cancelled
      page_.glyphs.resize(std::min(page_.glyphs.size(), lineStart_));
      x_ = leftMargin_;
      break;
    default:  // NUL, BEL, DC1, DC3 and the codes without a meaning
      break;
  }
}

void DotMatrixPrinter::startCommand(std::uint8_t command) {
  command_ = command;
  have_ = 0;
  need_ = parameterCount(command);
  listCount_ = 0;
  listLast_ = -1;
  if (command == 'D' || command == 'B') {
    // The list replaces every stop set before; NUL alone clears them.
    (command == 'D' ? tabCount_ : verticalTabCount_) = 0;
    mode_ = command == 'D' ? Mode::TAB_LIST : Mode::VERTICAL_TAB_LIST;
  } else {
    mode_ = need_ == 0 ? Mode::TEXT : Mode::PARAMETERS;
  }
}

void DotMatrixPrinter::takeTabByte(std::uint8_t byte, bool vertical) {
  // A NUL, or a stop not past the one before, ends the list.
  if (byte == 0 || static_cast<int>(byte) <= listLast_) {
    mode_ = Mode::TEXT;
    return;
  }
  listLast_ = byte;
  if (vertical)
    verticalTabs_[static_cast<std::size_t>(verticalTabCount_++)] = byte * lineSpacing_;
  else
    tabs_[static_cast<std::size_t>(tabCount_++)] = byte * advance();
  if (++listCount_ >= (vertical ? MAX_VERTICAL_TABS : MAX_TABS)) mode_ = Mode::TEXT;
}

void DotMatrixPrinter::execute(PageSink& sink) {
  const auto p = [this](std::size_t i) { return parameters_[i]; };
  switch (command_) {
    case '@':
      reset();
      break;
    case 'E':
      bold_ = true;
      break;
    case 'F':
      bold_ = false;
      break;
    case 'G':
      doubleStrike_ = true;
      break;
    case 'H':
      doubleStrike_ = false;
      break;
    case '4':
      italic_ = true;
      break;
    case '5':
      italic_ = false;
      break;
    case '-':
      if (int v = switchValue(p(0)); v >= 0) underline_ = v == 1;
      break;
    case 'W':
      if (int v = switchValue(p(0)); v >= 0) doubleWidth_ = v == 1;
      break;
    case '!': {
      const std::uint8_t n = p(0);
      pitch_ = (n & 1) ? 12 : 10;
      condensed_ = (n & 4) != 0;
      bold_ = (n & 8) != 0;
      doubleStrike_ = (n & 16) != 0;
      doubleWidth_ = (n & 32) != 0;
      italic_ = (n & 64) != 0;
      underline_ = (n & 128) != 0;
      break;
    }
    case 'P':
      pitch_ = 10;
      break;
    case 'M':
      pitch_ = 12;
      break;
    case 'g':
      pitch_ = 15;
      break;
    case 0x0F:
      condensed_ = true;
      break;
    case 0x0E:
      lineDoubleWidth_ = true;
      break;
    case 'S':
      if (int v = switchValue(p(0)); v >= 0) script_ = v == 0 ? 1 : 2;
      break;
    case 'T':
      script_ = 0;
      break;
    case ' ':
      extraSpace_ = 2 * p(0);
      break;  // n/180 inch
    case '0':
      lineSpacing_ = UNITS_PER_INCH / 8;
      break;
    case '1':
      lineSpacing_ = 7 * UNITS_PER_INCH / 72;
      break;
    case '2':
      lineSpacing_ = DEFAULT_LINE_SPACING;
      break;
    case '3':
      lineSpacing_ = 2 * p(0);
      break;  // n/180 inch
    case 'A':
      lineSpacing_ = 6 * p(0);
      break;  // n/60 inch
    case '+':
      lineSpacing_ = p(0);
      break;  // n/360 inch
    case 'J':
      lineFeed(2 * p(0), sink);
      break;
    case 'j':
      y_ = std::max(0, y_ - 2 * p(0));
      lineStart_ = page_.glyphs.size();
      break;
    case 'C':
      if (have_ == 1 && p(0) == 0) {
        // ESC C NUL n: the length in inches follows.
        need_ = 2;
        mode_ = Mode::PARAMETERS;
        return;
      }
      // A page length of nothing (n lines of spacing 0) is refused.
      if (have_ == 1 && p(0) <= 127 && lineSpacing_ > 0) {
        pageLength_ = p(0) * lineSpacing_;
        bottomMargin_ = 0;
      } else if (have_ == 2 && p(1) >= 1 && p(1) <= 22) {
        pageLength_ = p(1) * UNITS_PER_INCH;
        bottomMargin_ = 0;
      }
      break;
    case 'N':
      if (p(0) >= 1 && p(0) * lineSpacing_ < pageLength_) bottomMargin_ = p(0) * lineSpacing_;
      break;
    case 'O':
      bottomMargin_ = 0;
      break;
    case 'l': {
      const int margin = p(0) * pitchWidth();
      if (margin + pitchWidth() <= rightMargin_) {
        const bool atLineStart = x_ == leftMargin_;
        leftMargin_ = margin;
        if (atLineStart || x_ < leftMargin_) x_ = leftMargin_;
      }
      break;
    }
    case 'Q': {
      const int margin = p(0) * pitchWidth();
      if (margin > leftMargin_ && margin <= LINE_LENGTH) {
        rightMargin_ = margin;
        x_ = std::min(x_, rightMargin_);
      }
      break;
    }
    case '$': {
      const int at = leftMargin_ + 6 * static_cast<int>(word(p(0), p(1)));  // n/60 inch
      if (at <= rightMargin_) x_ = at;
      break;
    }
    case '\\': {
      const int at = x_ + 2 * static_cast<std::int16_t>(word(p(0), p(1)));  // n/180 inch
      if (at >= leftMargin_ && at <= rightMargin_) x_ = at;
      break;
    }
    case 'R':
      if (p(0) < NATIONAL_SETS.size()) characterSet_ = p(0);
      break;
    case 't':
      italicTable_ = p(0) == 0 || p(0) == '0';
      break;
    case '=':
      highBit_ = 0;
      break;
    case '>':
      highBit_ = 1;
      break;
    case '#':
      highBit_ = -1;
      break;
    case '(':
      startSkip(word(p(1), p(2)));
      break;
    case '*':
      startSkip(word(p(1), p(2)) * bytesPerColumn(p(0)));
      break;
    case 'K':
    case 'L':
    case 'Y':
    case 'Z':
      startSkip(word(p(0), p(1)));
      break;
    case '^':
      startSkip(2 * word(p(1), p(2)));
      break;
    case '.': {
      const std::uint32_t bytes = p(3) * ((word(p(4), p(5)) + 7) / 8);
      if (p(0) == 0) {
        startSkip(bytes);
      } else if (p(0) == 1 && bytes > 0) {
        rasterLeft_ = bytes;
        mode_ = Mode::RASTER_COUNT;
      }
      break;
    }
    case '&':
      if (p(2) >= p(1)) {
        userCharactersLeft_ = static_cast<std::uint32_t>(p(2) - p(1)) + 1;
        have_ = 0;
        mode_ = Mode::USER_CHARACTER;
      }
      break;
    case 'b':
      mode_ = Mode::CHANNEL_LIST;
      break;
    default:
      // Consumed with its parameters and without effect here: NLQ and draft,
      // typefaces, proportional spacing, double height, colour, paper
      // handling, justification, user-defined sets, unknown commands.
      break;
  }
}

void DotMatrixPrinter::print(std::uint8_t byte, PageSink& sink) {
  if (highBit_ == 0) byte &= 0x7F;
  if (highBit_ == 1) byte |= 0x80;
  if ((byte < 0x20 && byte != SECTION_SIGN) || byte == 0x7F) return;
  bool italic = italic_;
  if (italicTable_ && byte >= 0x80) {
    // The italic table: the upper half repeats the lower one in italics; its
    // control-code area prints nothing.
    if (byte < 0xA0 || byte == 0xFF) return;
    byte = static_cast<std::uint8_t>(byte - 0x80);
    italic = true;
  }
  const int width = cellWidth();
  if (x_ + width > rightMargin_ && x_ > leftMargin_) {
    // Past the right margin the printer goes on at the start of the next line.
    x_ = leftMargin_;
    lineFeed(lineSpacing_, sink);
  }
  if (y_ > 0 && y_ + CELL_HEIGHT > pageEnd()) eject(sink);
  if (page_.glyphs.size() < MAX_GLYPHS_PER_PAGE) {
    std::uint8_t style = styleBits();
    if (italic) style |= glyph_style::ITALIC;
    page_.glyphs.push_back(PrintedGlyph{LEFT_EDGE + x_, TOP_EDGE + y_, characterOf(byte),
                                        static_cast<std::uint16_t>(width), style});
  }
  x_ += advance();
}

void DotMatrixPrinter::lineFeed(int distance, PageSink& sink) {
  y_ += distance;
  lineStart_ = page_.glyphs.size();
  // A feed to the end of the page goes on to the next one; a line that
  // starts just above the end but would not fit moves there when it prints.
  if (y_ >= pageEnd()) eject(sink);
}

void DotMatrixPrinter::formFeed(PageSink& sink) {
  x_ = leftMargin_;
  lineDoubleWidth_ = false;
  eject(sink);
}

void DotMatrixPrinter::verticalTab(PageSink& sink) {
  x_ = leftMargin_;
  lineDoubleWidth_ = false;
  if (verticalTabCount_ == 0) {
    lineFeed(lineSpacing_, sink);
    return;
  }
  for (int i = 0; i < verticalTabCount_; ++i) {
    const int stop = verticalTabs_[static_cast<std::size_t>(i)];
    if (stop > y_) {
      lineFeed(stop - y_, sink);
      return;
    }
  }
  eject(sink);
}

void DotMatrixPrinter::horizontalTab() {
  for (int i = 0; i < tabCount_; ++i) {
    const int stop = leftMargin_ + tabs_[static_cast<std::size_t>(i)];
    if (stop > x_) {
      if (stop <= rightMargin_) x_ = stop;
      return;
    }
  }
}

void DotMatrixPrinter::eject(PageSink& sink) {
  sink.takePage(page_);
  page_.glyphs.clear();
  lineStart_ = 0;
  y_ = 0;
}

}  // namespace zpa
