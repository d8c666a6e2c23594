// zpaprg's command line: an option's directory after a space or after "=".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/CommandLine.h"

namespace zpa::terminal {
namespace {

using Action = CommandLine::Action;

// Both spellings must give the same result, and without options the program runs in ".".
TEST(CommandLine, DirectoryOptionsTakeTheirValueEitherWay) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::string directory;
  };
  // Only the first "=" ends the option's name: "--init=/tmp/a=b" gives the directory "/tmp/a=b".
  const std::vector<Case> cases = {
      {{}, Action::RUN, "."},
      {{"--dir", "briefe"}, Action::RUN, "briefe"},
      {{"-d", "briefe"}, Action::RUN, "briefe"},
      {{"--dir=briefe"}, Action::RUN, "briefe"},
      {{"--init", "neu"}, Action::INIT, "neu"},
      {{"--init=neu"}, Action::INIT, "neu"},
      {{"--init=/tmp/a=b"}, Action::INIT, "/tmp/a=b"},
      {{"--mono", "--init=neu"}, Action::INIT, "neu"},
  };
  for (const Case& c : cases) {
    const CommandLine cl = parseCommandLine(c.arguments);
    // back() on an empty vector is undefined, hence the case for no arguments.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments.back();
    EXPECT_EQ(cl.action, c.action) << shown << ": " << cl.error;
    EXPECT_EQ(cl.directory, c.directory) << shown;
    // In these rows only the empty command line names no directory; directoryGiven then tells the
    // "." filled in from one that was typed.
    EXPECT_EQ(cl.directoryGiven, !c.arguments.empty() && c.arguments.back() != "--mono") << shown;
  }
}

TEST(CommandLine, AMissingOrEmptyDirectoryIsRefused) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // A missing value and an empty one have different messages. "--initial=neu" begins like "--init"
  // but must not be taken for it, and the message quotes the whole argument.
  const std::vector<Case> cases = {
      {{"--init"}, "Option „--init“ braucht ein Verzeichnis"},
      {{"--init="}, "das Verzeichnis darf nicht leer sein"},
      {{"--dir="}, "das Verzeichnis darf nicht leer sein"},
      {{"--dir"}, "Option „--dir“ braucht ein Verzeichnis"},
      {{"--initial=neu"}, "unbekannte Option „--initial=neu“"},
  };
  for (const Case& c : cases) {
    const CommandLine cl = parseCommandLine(c.arguments);
    EXPECT_EQ(cl.action, Action::FAIL) << c.arguments.front();
    EXPECT_EQ(cl.error, c.error) << c.arguments.front();
  }
}

}  // namespace
}  // namespace zpa::terminal
