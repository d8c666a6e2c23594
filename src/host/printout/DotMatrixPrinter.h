#pragma once
// A 24-pin dot-matrix printer of the ESC/P kind, switched on once and fed every
// byte sent to "LPT1:": printouts and control strings alike, in the order they
// come. It keeps its state between them as the real one does (pitch, faces,
// margins, tab stops, character set, the position on the sheet) and lays the
// characters out on sheets; a sheet goes to a PageSink when it is ejected.
// Each form (the page length of ESC C) starts on a sheet of its own; what a
// form longer than the sheet holds past the sheet's end goes on further sheets.
//
// Every byte is taken: EscpParser cuts the stream into commands, a command
// this model knows changes the state, any other is consumed with its
// parameters and data, any other control byte is skipped. Sequences may be
// split over several feeds. docs/printer.md lists the commands.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/printout/EscpParser.h"
#include "host/printout/PrintedPage.h"

namespace zpa {

class PageSink {
 public:
  virtual void takePage(const PrintedPage& page) = 0;

 protected:
  ~PageSink() = default;
};

class DotMatrixPrinter {
 public:
  // Overprinting (backspace, line spacing 0) may put more characters on one
  // sheet than fit side by side; more than this are dropped.
  static constexpr std::size_t MAX_GLYPHS_PER_PAGE = 65536;
  // The sheet's unprintable edges, and the 8-inch line of a narrow-carriage printer.
  static constexpr int LEFT_EDGE = 45;
  static constexpr int TOP_EDGE = 45;
  static constexpr int BOTTOM_EDGE = 45;
  static constexpr int LINE_LENGTH = 8 * UNITS_PER_INCH;

  explicit DotMatrixPrinter(Paper paper = Paper::A4);

  void feed(std::span<const std::uint8_t> bytes, PageSink& sink);
  // The sheet being printed on, not yet ejected.
  const PrintedPage& currentPage() const { return page_; }
  // A sequence still waiting for its parameters or data is dropped (a
  // printout begins: a cut-off control string must not swallow it).
  // Everything else stays as it is.
  void dropUnfinishedCommand();
  // Ejects the current sheet when something is printed on it (the form-feed
  // key on the printer's panel). True when a sheet came out.
  bool ejectPrinted(PageSink& sink);
  Paper paper() const { return paper_; }

 private:
  static constexpr int MAX_TABS = EscpParser::MAX_TABS;
  static constexpr int MAX_VERTICAL_TABS = EscpParser::MAX_VERTICAL_TABS;

  void control(std::uint8_t byte, PageSink& sink);
  void execute(std::uint8_t command, std::span<const std::uint8_t> parameters, PageSink& sink);
  bool setFace(std::uint8_t command, std::span<const std::uint8_t> parameters);
  bool moveVertically(std::uint8_t command, std::span<const std::uint8_t> parameters, PageSink& sink);
  bool moveAcross(std::uint8_t command, std::span<const std::uint8_t> parameters);
  bool chooseCharacters(std::uint8_t command, std::span<const std::uint8_t> parameters);
  void setTabStop(std::uint8_t list, std::uint8_t stop);
  void print(std::uint8_t byte, PageSink& sink);
  void lineFeed(int distance, PageSink& sink);
  void formFeed(PageSink& sink);
  void verticalTab(PageSink& sink);
  void horizontalTab();
  void nextForm(PageSink& sink);
  void nextSheet(PageSink& sink);
  void reset();

  int cellWidth() const;   // the character cell at the current pitch and width
  int pitchWidth() const;  // the same without double width: the unit of margins
  int advance() const;     // cell plus the extra space between characters
  int formEnd() const;     // the last position a line may reach, from the top of form
  int sheetEnd() const;    // the same on one sheet
  std::uint8_t styleBits() const;

  Paper paper_;
  PaperSize size_;
  PrintedPage page_;
  std::size_t lineStart_ = 0;  // first glyph of the line being printed (for CAN)

  EscpParser parser_;

  // Printer state.
  int x_ = 0;  // from the left end of the line
  int y_ = 0;  // from the top of form
  // Where the sheet being printed on begins, from the top of form: 0 but on
  // the further sheets of a form longer than the sheet.
  int sheetTop_ = 0;
  int pitch_ = 10;
  bool condensed_ = false;
  bool doubleWidth_ = false;
  bool lineDoubleWidth_ = false;  // SO: until the end of the line
  bool bold_ = false;
  bool doubleStrike_ = false;
  bool italic_ = false;
  bool underline_ = false;
  int script_ = 0;  // 0 normal, 1 superscript, 2 subscript
  int extraSpace_ = 0;
  int lineSpacing_ = 60;
  int leftMargin_ = 0;
  int rightMargin_ = LINE_LENGTH;
  std::array<int, MAX_TABS> tabs_{};
  int tabCount_ = 0;
  std::array<int, MAX_VERTICAL_TABS> verticalTabs_{};
  int verticalTabCount_ = 0;
  int pageLength_ = 0;
  int bottomMargin_ = 0;
  int characterSet_ = 0;
  bool italicTable_ = false;
  int highBit_ = -1;  // -1 as sent, 0 cleared, 1 set
};

}  // namespace zpa
