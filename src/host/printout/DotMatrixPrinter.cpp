#include "host/printout/DotMatrixPrinter.h"

#include <algorithm>
#include <utility>

#include "host/printout/PrinterCharacters.h"

namespace zpa {

namespace {

constexpr int DEFAULT_LINE_SPACING = UNITS_PER_INCH / 6;
constexpr int DEFAULT_TAB_EVERY = 8;  // characters

// The bits of ESC ! n, the master select.
namespace master_select {
constexpr std::uint8_t ELITE = 1;  // 12 cpi, else 10
// Bit 1 (2), proportional spacing, prints at fixed pitch.
constexpr std::uint8_t CONDENSED = 4;
constexpr std::uint8_t BOLD = 8;
constexpr std::uint8_t DOUBLE_STRIKE = 16;
constexpr std::uint8_t DOUBLE_WIDTH = 32;
constexpr std::uint8_t ITALIC = 64;
constexpr std::uint8_t UNDERLINE = 128;
}  // namespace master_select

// The on/off parameter of a switch: 0 or '0' off, 1 or '1' on, else nothing.
int switchValue(std::uint8_t n) {
  if (n == 0 || n == '0') return 0;
  if (n == 1 || n == '1') return 1;
  return -1;
}

// The parser gives each command its full count; a missing one reads as 0.
std::uint8_t parameterOf(std::span<const std::uint8_t> parameters, std::size_t i) {
  return i < parameters.size() ? parameters[i] : 0;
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

int DotMatrixPrinter::formEnd() const {
  return pageLength_ - bottomMargin_;
}

int DotMatrixPrinter::sheetEnd() const {
  return size_.height - TOP_EDGE - BOTTOM_EDGE;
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

void DotMatrixPrinter::feed(std::span<const std::uint8_t> bytes, PageSink& sink) {
  for (std::uint8_t byte : bytes) {
    const EscpItem item = parser_.take(byte);
    switch (item.kind) {
      case EscpItem::Kind::NOTHING:
        break;
      case EscpItem::Kind::CHARACTER:
        print(item.code, sink);
        break;
      case EscpItem::Kind::CONTROL:
        control(item.code, sink);
        break;
      case EscpItem::Kind::COMMAND:
        execute(item.code, item.parameters, sink);
        break;
      case EscpItem::Kind::TAB_STOP:
        setTabStop(item.code, item.parameters[0]);
        break;
    }
  }
}

void DotMatrixPrinter::dropUnfinishedCommand() {
  parser_.end();
}

bool DotMatrixPrinter::ejectPrinted(PageSink& sink) {
  if (page_.glyphs.empty()) return false;
  formFeed(sink);
  return true;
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

void DotMatrixPrinter::setTabStop(std::uint8_t list, std::uint8_t stop) {
  if (list == 'B') {
    if (verticalTabCount_ < MAX_VERTICAL_TABS)
      verticalTabs_[static_cast<std::size_t>(verticalTabCount_++)] = stop * lineSpacing_;
  } else if (tabCount_ < MAX_TABS) {
    tabs_[static_cast<std::size_t>(tabCount_++)] = stop * advance();
  }
}

void DotMatrixPrinter::execute(std::uint8_t command, std::span<const std::uint8_t> parameters,
                               PageSink& sink) {
  if (command == '@') {
    reset();
    return;
  }
  // Anything else is consumed with its parameters and without effect here:
  // NLQ and draft, typefaces, proportional spacing, double height, colour,
  // paper handling, justification, bit images, user-defined characters,
  // unknown commands.
  if (setFace(command, parameters)) return;
  if (moveVertically(command, parameters, sink)) return;
  if (moveAcross(command, parameters)) return;
  chooseCharacters(command, parameters);
}

// Pitch, width and faces.
bool DotMatrixPrinter::setFace(std::uint8_t command, std::span<const std::uint8_t> parameters) {
  const auto p = [parameters](std::size_t i) { return parameterOf(parameters, i); };
  switch (command) {
    case 'E':
    case 'F':
      bold_ = command == 'E';
      return true;
    case 'G':
    case 'H':
      doubleStrike_ = command == 'G';
      return true;
    case '4':
    case '5':
      italic_ = command == '4';
      return true;
    case '-':
      if (int v = switchValue(p(0)); v >= 0) underline_ = v == 1;
      return true;
    case 'W':
      if (int v = switchValue(p(0)); v >= 0) doubleWidth_ = v == 1;
      return true;
    case '!': {
      namespace ms = master_select;
      const std::uint8_t n = p(0);
      pitch_ = (n & ms::ELITE) ? 12 : 10;
      condensed_ = (n & ms::CONDENSED) != 0;
      bold_ = (n & ms::BOLD) != 0;
      doubleStrike_ = (n & ms::DOUBLE_STRIKE) != 0;
      doubleWidth_ = (n & ms::DOUBLE_WIDTH) != 0;
      italic_ = (n & ms::ITALIC) != 0;
      underline_ = (n & ms::UNDERLINE) != 0;
      return true;
    }
    case 'P':
      pitch_ = 10;
      return true;
    case 'M':
      pitch_ = 12;
      return true;
    case 'g':
      pitch_ = 15;
      return true;
    case 0x0F:  // ESC SI
      condensed_ = true;
      return true;
    case 0x0E:  // ESC SO
      lineDoubleWidth_ = true;
      return true;
    case 'S':
      if (int v = switchValue(p(0)); v >= 0) script_ = v == 0 ? 1 : 2;
      return true;
    case 'T':
      script_ = 0;
      return true;
    case ' ':
      extraSpace_ = 2 * p(0);  // n/180 inch
      return true;
    default:
      return false;
  }
}

// Line spacing, the page and its margins, feeds.
bool DotMatrixPrinter::moveVertically(std::uint8_t command, std::span<const std::uint8_t> parameters,
                                      PageSink& sink) {
  const auto p = [parameters](std::size_t i) { return parameterOf(parameters, i); };
  switch (command) {
    case '0':
      lineSpacing_ = UNITS_PER_INCH / 8;
      return true;
    case '1':
      lineSpacing_ = 7 * UNITS_PER_INCH / 72;
      return true;
    case '2':
      lineSpacing_ = DEFAULT_LINE_SPACING;
      return true;
    case '3':
      lineSpacing_ = 2 * p(0);  // n/180 inch
      return true;
    case 'A':
      lineSpacing_ = 6 * p(0);  // n/60 inch
      return true;
    case '+':
      lineSpacing_ = p(0);  // n/360 inch
      return true;
    case 'J':
      lineFeed(2 * p(0), sink);
      return true;
    case 'j':
      y_ = std::max(sheetTop_, y_ - 2 * p(0));  // not back onto a sheet already out
      lineStart_ = page_.glyphs.size();
      return true;
    case 'C':
      // n lines, or 0 and n inches. A page length of nothing (n lines of
      // spacing 0) is refused.
      if (parameters.size() == 1 && p(0) <= 127 && lineSpacing_ > 0) {
        pageLength_ = p(0) * lineSpacing_;
        bottomMargin_ = 0;
      } else if (parameters.size() == 2 && p(1) >= 1 && p(1) <= 22) {
        pageLength_ = p(1) * UNITS_PER_INCH;
        bottomMargin_ = 0;
      }
      return true;
    case 'N':
      if (p(0) >= 1 && p(0) * lineSpacing_ < pageLength_) bottomMargin_ = p(0) * lineSpacing_;
      return true;
    case 'O':
      bottomMargin_ = 0;
      return true;
    case 'B':  // the vertical tab stops follow
      verticalTabCount_ = 0;
      return true;
    default:
      return false;
  }
}

// Margins, positions and tab stops on the line.
bool DotMatrixPrinter::moveAcross(std::uint8_t command, std::span<const std::uint8_t> parameters) {
  const auto p = [parameters](std::size_t i) { return parameterOf(parameters, i); };
  switch (command) {
    case 'l': {
      const int margin = p(0) * pitchWidth();
      if (margin + pitchWidth() <= rightMargin_) {
        const bool atLineStart = x_ == leftMargin_;
        leftMargin_ = margin;
        if (atLineStart || x_ < leftMargin_) x_ = leftMargin_;
      }
      return true;
    }
    case 'Q': {
      const int margin = p(0) * pitchWidth();
      if (margin > leftMargin_ && margin <= LINE_LENGTH) {
        rightMargin_ = margin;
        x_ = std::min(x_, rightMargin_);
      }
      return true;
    }
    case '$': {
      const int at = leftMargin_ + 6 * static_cast<int>(word(p(0), p(1)));  // n/60 inch
      if (at <= rightMargin_) x_ = at;
      return true;
    }
    case '\\': {
      const int at = x_ + 2 * static_cast<std::int16_t>(word(p(0), p(1)));  // n/180 inch
      if (at >= leftMargin_ && at <= rightMargin_) x_ = at;
      return true;
    }
    case 'D':  // the tab stops follow
      tabCount_ = 0;
      return true;
    default:
      return false;
  }
}

// The character set and table, and the eighth bit.
bool DotMatrixPrinter::chooseCharacters(std::uint8_t command, std::span<const std::uint8_t> parameters) {
  const auto p = [parameters](std::size_t i) { return parameterOf(parameters, i); };
  switch (command) {
    case 'R':
      if (p(0) < CHARACTER_SET_COUNT) characterSet_ = p(0);
      return true;
    case 't':
      italicTable_ = p(0) == 0 || p(0) == '0';
      return true;
    case '=':
      highBit_ = 0;
      return true;
    case '>':
      highBit_ = 1;
      return true;
    case '#':
      highBit_ = -1;
      return true;
    default:
      return false;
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
  // A line that starts just above the end but would not fit moves on.
  if (y_ > 0 && y_ + CELL_HEIGHT > formEnd())
    nextForm(sink);
  else if (y_ > sheetTop_ && y_ - sheetTop_ + CELL_HEIGHT > sheetEnd())
    nextSheet(sink);
  if (page_.glyphs.size() < MAX_GLYPHS_PER_PAGE) {
    std::uint8_t style = styleBits();
    if (italic) style |= glyph_style::ITALIC;
    page_.glyphs.push_back(PrintedGlyph{LEFT_EDGE + x_, TOP_EDGE + y_ - sheetTop_,
                                        printedCharacter(byte, characterSet_),
                                        static_cast<std::uint16_t>(width), style});
  }
  x_ += advance();
}

void DotMatrixPrinter::lineFeed(int distance, PageSink& sink) {
  y_ += distance;
  lineStart_ = page_.glyphs.size();
  // A feed to the end of the form goes on to the next one; to the end of the
  // sheet, on to a further sheet of the form. A line that starts just above
  // the end but would not fit moves there when it prints.
  if (y_ >= formEnd())
    nextForm(sink);
  else if (y_ - sheetTop_ >= sheetEnd())
    nextSheet(sink);
}

void DotMatrixPrinter::formFeed(PageSink& sink) {
  x_ = leftMargin_;
  lineDoubleWidth_ = false;
  nextForm(sink);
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
  nextForm(sink);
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

void DotMatrixPrinter::nextForm(PageSink& sink) {
  nextSheet(sink);
  y_ = 0;
  sheetTop_ = 0;
}

void DotMatrixPrinter::nextSheet(PageSink& sink) {
  sink.takePage(page_);
  page_.glyphs.clear();
  lineStart_ = 0;
  sheetTop_ = y_;
}

}  // namespace zpa
