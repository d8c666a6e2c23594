/*
 * Checks which video mode HostMachine derives from a terminal name and which escape sequence it
 * sends for a cursor shape, with a string stream in the terminal's place so that output compares
 * byte for byte.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "HostMachine.h"

namespace zpa::velutil {
namespace {

TEST(HostMachine, VideoModeFollowsTheTerminalsColours) {
  struct Case {
    const char* term;
    int mode;
  };
  for (const Case c : {Case{nullptr, 7},
                       {"", 7},
                       {"dumb", 7},
                       {"vt100", 7},
                       {"vt220", 7},
                       {"xterm-mono", 7},
                       {"xterm", 3},
                       {"xterm-256color", 3},
                       {"linux", 3},
                       {"screen", 3},
                       {"vt100-color", 3}}) {
    // Streaming a null char pointer is undefined, so the unset name gets a text of its own.
    EXPECT_EQ(videoModeForTerminal(c.term), c.mode) << (c.term ? c.term : "(unset)");
  }
}

TEST(HostMachine, OnlyATerminalWithoutColoursIsMonochrome) {
  std::ostringstream output;
  EXPECT_EQ(HostMachine(output, true, "dumb").videoMode(), 7);
  EXPECT_EQ(HostMachine(output, true, "xterm-256color").videoMode(), 3);
  // With the flag false the name no longer counts: "dumb" gave 7 above and gives 3 here.
  EXPECT_EQ(HostMachine(output, false, "dumb").videoMode(), 3);
  EXPECT_EQ(HostMachine(output, false, nullptr).videoMode(), 3);
}

TEST(HostMachine, CursorShapeBecomesTheTerminalCursorStyle) {
  std::ostringstream terminal;
  HostMachine host(terminal, true, "xterm");
  host.setCursorShape(0, 7);
  EXPECT_EQ(terminal.str(), "\x1b[2 q");
  terminal.str("");
  // Both ranges start one below their end and give style 4, a steady underline, at either height;
  // 0 to 7 gave style 2, a steady block.
  host.setCursorShape(6, 7);
  host.setCursorShape(12, 13);
  EXPECT_EQ(terminal.str(), "\x1b[4 q\x1b[4 q");
}

TEST(HostMachine, NoControlWhenOutputIsNotATerminal) {
  std::ostringstream output;
  HostMachine host(output, false, "xterm");
  host.setCursorShape(0, 7);
  EXPECT_EQ(output.str(), "");
}

}  // namespace
}  // namespace zpa::velutil
