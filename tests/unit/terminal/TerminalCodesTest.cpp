#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "host/terminal/KeyParser.h"
#include "host/terminal/TerminalCodes.h"

namespace zpa::terminal {
namespace {

class Terminfo : public ::testing::Test {
 protected:
  void SetUp() override { fd_ = ::open("/dev/null", O_WRONLY); }
  void TearDown() override {
    releaseTerminfo();
    ::close(fd_);
  }
  // The codes of an entry; nothing when this machine has no such entry.
  std::optional<TerminalCodes> load(const std::string& term) {
    std::string used;
    if (!setUpTerminfo(term, fd_, used) || used != term) return std::nullopt;
    return TerminalCodes::fromCurrentTerminal(used);
  }
  static bool names(const TerminalCodes& c, const std::string& bytes, Key key) {
    return std::find(c.keySequences.begin(), c.keySequences.end(), std::pair{bytes, key}) !=
           c.keySequences.end();
  }
  int fd_ = -1;
};

TEST_F(Terminfo, XtermCodesAndKeys) {
  const auto c = load("xterm-256color");
  if (!c) GTEST_SKIP() << "no terminfo entry xterm-256color";
  EXPECT_EQ(TerminalCodes::expand(c->cup, 24, 79), "\x1b[25;80H");
  EXPECT_TRUE(c->ansiAttributes);
  EXPECT_GE(c->colours, 16);
  EXPECT_FALSE(c->monochrome());
  EXPECT_EQ(TerminalCodes::expand(c->cursorStyle, 1), "\x1b[1 q");
  EXPECT_NE(c->enterAltScreen.find("\x1b[?1049h"), std::string::npos);
  EXPECT_FALSE(c->lastCellScrolls);
  EXPECT_TRUE(names(*c, "\x1b[1;5D", Key::extended(keys::SCAN_CTRL_LEFT)));  // kLFT5, an extended name
  EXPECT_TRUE(names(*c, "\x1bOP", Key::extended(keys::SCAN_F1)));
  EXPECT_TRUE(names(*c, "\x1b[Z", Key::extended(keys::SCAN_SHIFT_TAB)));
  // Line drawing through the VT100 set, and a Meta key that sets the eighth bit.
  EXPECT_EQ(c->enterAcs, "\x1b(0");
  EXPECT_EQ(c->acsCharacter('q'), 'q');
  EXPECT_EQ(c->acsCharacter('Q'), 0);
  EXPECT_TRUE(c->metaSetsEighthBit);
}

// screen draws lines by shifting to a second set that enacs prepares, and
// leaves it again with its sgr0.
TEST_F(Terminfo, ScreenLineDrawingNeedsItsSetPrepared) {
  const auto c = load("screen");
  if (!c) GTEST_SKIP() << "no terminfo entry screen";
  EXPECT_EQ(c->enterAcs, "\x0e");
  EXPECT_EQ(c->exitAcs, "\x0f");
  EXPECT_NE(c->enableAcs.find("\x1b)0"), std::string::npos);
  EXPECT_EQ(c->acsCharacter('l'), 'l');
}

TEST_F(Terminfo, UnknownTermFallsBackToXterm) {
  std::string used;
  ASSERT_TRUE(setUpTerminfo("no-such-terminal-anywhere", fd_, used));
  EXPECT_EQ(used, "xterm-256color");
}

TEST_F(Terminfo, TerminalWithoutColoursIsMonochrome) {
  const auto c = load("xterm-mono");
  if (!c) GTEST_SKIP() << "no terminfo entry xterm-mono";
  EXPECT_TRUE(c->monochrome());
}

// tmux with TERM=screen-256color: the entry names no Ctrl+cursor or Ctrl+F
// keys, tmux sends them the xterm way all the same.
TEST_F(Terminfo, ScreenEntryLacksKeysTheParserStillKnows) {
  const auto c = load("screen-256color");
  if (!c) GTEST_SKIP() << "no terminfo entry screen-256color";
  EXPECT_FALSE(names(*c, "\x1b[1;5D", Key::extended(keys::SCAN_CTRL_LEFT)));
  KeyParser parser;
  for (const auto& [bytes, key] : c->keySequences) parser.addSequence(bytes, key);
  parser.feed("\x1b[1;5R\x1b[1;5D\x1b[1~\x1bOP");
  std::vector<Key> got;
  while (auto k = parser.next()) got.push_back(*k);
  EXPECT_EQ(got, (std::vector<Key>{Key::extended(96), Key::extended(keys::SCAN_CTRL_LEFT),
                                   Key::extended(keys::SCAN_HOME), Key::extended(keys::SCAN_F1)}));
}

}  // namespace
}  // namespace zpa::terminal
