// zpaprg itself: its command line, and the real program in tmux (a private
// server per test, escape-time 0) to prove that keys, glyphs and colours
// arrive and that every way out gives the terminal back.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestHost.h"

namespace {

using zpa::test::TempDir;
namespace fs = std::filesystem;

// The ready message: start-up is over and the main menu takes keys.
const std::string READY = "Ich bin nun bereit";

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct Result {
  std::string output;
  int status = -1;
};

Result shell(const std::string& command) {
  Result r;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
  const int status = ::pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(ZpaprgCommandLine, AnswersAsLinuxProgramsDo) {
  const std::string zpaprg = quoted(ZPAPRG_BINARY);
  struct Case {
    std::string args;
    int status;
    std::string starts;  // what the output begins with
  };
  const std::vector<Case> cases = {
      {"--help", 0, "Aufruf: zpaprg [OPTION]..."},
      {"-h", 0, "Aufruf: zpaprg [OPTION]..."},
      {"--version", 0, "zpaprg (zPA) 2.14\n"},
      {"--bogus", 2, "zpaprg: unbekannte Option „--bogus“\nWeitere Informationen mit „zpaprg --help“."},
      {"extra", 2, "zpaprg: überflüssiges Argument „extra“"},
      {"--dir", 2, "zpaprg: Option „--dir“ braucht ein Verzeichnis"},
      {"--dir .", 1, "zpaprg: Standardeingabe und Standardausgabe müssen ein Terminal sein."},
  };
  for (const auto& c : cases) {
    const Result r = shell(zpaprg + " " + c.args + " </dev/null 2>&1");
    EXPECT_EQ(r.status, c.status) << c.args;
    EXPECT_EQ(r.output.substr(0, c.starts.size()), c.starts) << c.args;
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << c.args << ": no terminal codes";
  }
}

TEST(ZpaprgCommandLine, RefusesABadPrinterSetting) {
  const Result r = shell("ZPA_PRINTER=lp:-bad " + quoted(ZPAPRG_BINARY) + " </dev/null 2>&1");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output.rfind("zpaprg: ", 0), 0u) << r.output;
}

// One private tmux server with one 80x25 (or other) window running zpaprg in
// a demo data directory; its exit status is printed after it ends.
class Tmux {
 public:
  Tmux(const fs::path& dir, int columns, int rows, const std::string& term, const std::string& env = "",
       const std::string& arguments = "") {
    // The data directory's name is unique, and so the server's.
    server_ = "zpa-" + dir.filename().string();
    const fs::path script = dir / "run.sh";
    std::ofstream(script) << "cd " << quoted(dir.string()) << " || exit 1\n"
                          << (term.empty() ? "" : "export TERM=" + quoted(term) + "\n") << env
                          << "sh -c 'echo $$ > zpaprg.pid; exec \"$0\" \"$@\"' " << quoted(ZPAPRG_BINARY) << " "
                          << arguments << "\n"
                          << "echo \"ZPA-EXIT=$?\"\nexec sleep 600\n";
    tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " -s t " + quoted("sh " + quoted(script.string())) + " \\; set -g escape-time 0");
  }
  ~Tmux() { tmux("kill-server"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string tmux(const std::string& args) const {
    return shell("env -u TMUX tmux -L " + server_ + " " + args + " 2>/dev/null").output;
  }
  void keys(const std::string& args) const { tmux("send-keys -t t " + args); }
  void text(const std::string& utf8) const { tmux("send-keys -t t -l " + quoted(utf8)); }
  std::string screen(bool attributes = false) const {
    return tmux(std::string("capture-pane -p ") + (attributes ? "-e " : "") + "-t t");
  }
  std::string format(const std::string& f) const { return tmux("display -p -t t " + quoted(f)); }
  // Waits up to ten seconds for text on the screen (with its colour codes
  // when attributes is set).
  bool waitFor(const std::string& text, bool attributes = false) const {
    for (int i = 0; i < 200; ++i) {
      if (screen(attributes).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits until the program is quiet: two captures in a row alike.
  std::string settled() const {
    std::string last = screen();
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::string now = screen() + format("#{cursor_x},#{cursor_y}");
      if (now == last) break;
      last = now;
    }
    return screen();
  }

 private:
  std::string server_;
};

class ZpaprgInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (shell("tmux -V >/dev/null 2>&1").status != 0) GTEST_SKIP() << "tmux is not installed";
    for (const char* f : {"START.ZPA", "MEM.ZPA"}) fs::copy_file(fs::path(ZPA_SCREENS) / f, dir.path / f);
    ASSERT_EQ(shell(quoted(MKDEMO_BINARY) + " " + quoted(dir.path.string()) + " >/dev/null 2>&1").status, 0);
  }
  // Main menu, "3" for the texts, "Text" for the editor.
  void openEditor(const Tmux& t) const {
    ASSERT_TRUE(t.waitFor(READY)) << t.screen();
    t.keys("3 Enter");
    ASSERT_TRUE(t.waitFor("Textmenü")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("Textzeile")) << t.screen();
  }
  static std::string row(const std::string& screen, int n) {
    std::size_t at = 0;
    for (int i = 1; i < n && at != std::string::npos; ++i) at = screen.find('\n', at) + 1;
    return screen.substr(at, screen.find('\n', at) - at);
  }
  void expectRestored(const Tmux& t, const std::string& exit) const {
    ASSERT_TRUE(t.waitFor("ZPA-EXIT=" + exit)) << t.screen();
    EXPECT_EQ(t.format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}"), "0 1 0 0\n")
        << "main screen, visible cursor, normal keypad";
  }
  TempDir dir;
};

TEST_F(ZpaprgInTmux, TypedLettersAndGlyphsArrive) {
  Tmux t(dir.path, 80, 25, "");  // tmux's own TERM (screen)
  openEditor(t);
  t.text("Grüße: äöü ÄÖÜ ß §");
  ASSERT_TRUE(t.waitFor("Grüße: äöü ÄÖÜ ß §")) << t.screen();
  const std::string s = t.settled();
  // The frame of the text menu: CP437 box glyphs.
  EXPECT_NE(row(s, 20).find("╔══"), std::string::npos) << s;
  // The ruler shows dots (code 250) and tab marks.
  EXPECT_NE(row(s, 1).find("∙∙∙"), std::string::npos) << s;
}

TEST_F(ZpaprgInTmux, ExtendedKeysArrive) {
  Tmux t(dir.path, 80, 25, "");
  openEditor(t);
  const std::string home = t.format("#{cursor_x}");
  t.text("abc def");
  t.waitFor("abc def");
  t.keys("C-Left");  // to the left margin
  t.settled();
  EXPECT_EQ(t.format("#{cursor_x}"), home);
  t.keys("C-Right");  // behind the line's end
  t.settled();
  EXPECT_NE(t.format("#{cursor_x}"), home);
  t.keys("Left Left Left C-End");  // blank to the end of the line
  t.settled();
  EXPECT_NE(row(t.screen(), 2).find("abc"), std::string::npos);
  EXPECT_EQ(row(t.screen(), 2).find("def"), std::string::npos) << t.screen();
  t.keys("C-Left DC");  // delete at the cursor
  EXPECT_EQ(row(t.settled(), 2), "     bc") << t.screen();
  t.keys("M-F1");  // Alt+F1: behind the right margin
  t.settled();
  EXPECT_GT(std::stoi(t.format("#{cursor_x}")), 70);
  t.keys("F9");  // the key overview
  EXPECT_TRUE(t.waitFor("Tastenbelegung im Text")) << t.screen();
}

TEST_F(ZpaprgInTmux, CtrlFunctionKeyReachesThePrinter) {
  const fs::path printed = dir.path / "printer.out";
  Tmux t(dir.path, 80, 25, "", "export ZPA_PRINTER=" + quoted(printed.string()) + "\n");
  ASSERT_TRUE(t.waitFor(READY)) << t.screen();
  t.keys("3 Enter");
  ASSERT_TRUE(t.waitFor("Textmenü")) << t.screen();
  t.keys("BTab");  // Shift+Tab: from "Text" round to "Drucken"
  t.settled();
  t.keys("C-F3");  // the first control string of DRUCKER.ZPA
  ASSERT_TRUE(t.waitFor("Druckereinstellung ist erfolgt")) << t.screen();
  std::ifstream in(printed, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "\x1b@");
}

TEST_F(ZpaprgInTmux, ColoursShowAndAMonochromeTerminalIsTheMonochromeAdapter) {
  struct Case {
    const char* term;
    const char* inverse;  // how " <ESC> " (0,7) arrives
  };
  for (const Case c :
       {Case{"xterm-256color", "\x1b[30m\x1b[47m <ESC> "}, Case{"xterm-mono", "\x1b[7m <ESC> "}}) {
    SCOPED_TRACE(c.term);
    Tmux t(dir.path, 80, 25, c.term);
    ASSERT_TRUE(t.waitFor(READY)) << t.screen();
    t.keys("3 Enter");
    ASSERT_TRUE(t.waitFor("Textmenü")) << t.screen();
    EXPECT_TRUE(t.waitFor(c.inverse, true)) << t.screen(true);
  }
}

TEST_F(ZpaprgInTmux, TermWithoutTerminfoFallsBackToXterm) {
  Tmux t(dir.path, 80, 25, "no-such-terminal");
  openEditor(t);
  t.keys("C-Left");
  t.text("§");
  EXPECT_TRUE(t.waitFor("§")) << t.screen();
}

TEST_F(ZpaprgInTmux, NormalEndRestoresTheTerminal) {
  Tmux t(dir.path, 80, 25, "");
  ASSERT_TRUE(t.waitFor(READY)) << t.screen();
  EXPECT_EQ(t.format("#{alternate_on}"), "1\n");
  t.keys("3 Enter");
  ASSERT_TRUE(t.waitFor("Textmenü")) << t.screen();
  t.keys("Escape");  // a lone Esc, back to the main menu
  ASSERT_TRUE(t.waitFor("Ihre Wahl")) << t.screen();
  t.keys("0 Enter");
  expectRestored(t, "0");
  EXPECT_FALSE(fs::exists(dir.path / "NOTFALL.TXT"));
}

TEST_F(ZpaprgInTmux, StartFailureStaysOnTheMainScreen) {
  fs::remove(dir.path / "START.ZPA");
  Tmux t(dir.path, 80, 25, "");
  expectRestored(t, "1");
  EXPECT_NE(t.screen().find("ZPAPRG.EXE"), std::string::npos) << t.screen();
}

TEST_F(ZpaprgInTmux, MissingDataDirectoryIsAStartFailure) {
  Tmux t(dir.path, 80, 25, "", "", quoted((dir.path / "nowhere").string()).insert(0, "--dir "));
  expectRestored(t, "1");
  EXPECT_NE(t.screen().find("ZPAPRG.EXE"), std::string::npos) << t.screen();
  EXPECT_FALSE(fs::exists(dir.path / "nowhere"));
}

TEST_F(ZpaprgInTmux, SignalsSaveTheTextAndRestoreTheTerminal) {
  struct Case {
    const char* signal;
    const char* exit;
  };
  for (const Case c : {Case{"TERM", "143"}, Case{"HUP", "129"}}) {
    SCOPED_TRACE(c.signal);
    fs::remove(dir.path / "NOTFALL.TXT");
    Tmux t(dir.path, 80, 25, "");
    openEditor(t);
    t.text("Nicht verlieren");
    ASSERT_TRUE(t.waitFor("Nicht verlieren"));
    std::ifstream pidFile(dir.path / "zpaprg.pid");
    std::string pid;
    pidFile >> pid;
    ASSERT_FALSE(pid.empty());
    shell(std::string("kill -") + c.signal + " " + pid);
    expectRestored(t, c.exit);
    std::ifstream saved(dir.path / "NOTFALL.TXT", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Nicht verlieren"), std::string::npos);
  }
}

TEST_F(ZpaprgInTmux, SmallTerminalWaitsForAResize) {
  Tmux t(dir.path, 80, 24, "");
  ASSERT_TRUE(t.waitFor("zu klein")) << t.screen();
  const std::string s = t.screen();
  EXPECT_NE(s.find("80 × 25"), std::string::npos) << s;
  EXPECT_NE(s.find("80 × 24"), std::string::npos) << s;
  t.tmux("resize-window -t t -x 80 -y 25");
  EXPECT_TRUE(t.waitFor(READY)) << t.screen();
  // Smaller again in the middle of the work, then back: nothing is lost.
  t.keys("3 Enter");
  ASSERT_TRUE(t.waitFor("Textmenü")) << t.screen();
  t.tmux("resize-window -t t -x 70 -y 25");
  ASSERT_TRUE(t.waitFor("vorhanden sind 70 × 25")) << t.screen();
  t.tmux("resize-window -t t -x 80 -y 25");
  EXPECT_TRUE(t.waitFor("Textmenü")) << t.screen();
}

}  // namespace
