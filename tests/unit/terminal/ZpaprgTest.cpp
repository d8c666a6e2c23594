// zpaprg itself: its command line, and the real program in tmux (a private
// server per test, escape-time 0) to prove that keys, glyphs and colours
// arrive and that every way out gives the terminal back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TestHost.h"
#include "VtermOracle.h"
#include "base/Text.h"
#include "codepage/Cp437.h"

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

TEST(ZpaprgCommandLine, ADataDirectoryInUseIsSaidBeforeTheTerminalIsTaken) {
  TempDir dir;
  // Another program holds the directory: the lock the programs take on it.
  const int held = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const Result r = shell(quoted(ZPAPRG_BINARY) + " --dir " + quoted(dir.path.string()) + " </dev/null 2>&1");
  ::close(held);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output,
            "zpaprg: Das Datenverzeichnis " + dir.path.string() +
                " wird schon von einem anderen zPA-Programm benutzt. Bitte beenden Sie es zuerst.\n");
}

// One tmux server of its own, on a socket in a folder of its own, with one
// window running zpaprg in a demo data directory; its exit status is printed
// after it ends. The pane's raw output is copied to dir/pane.out.
class Tmux {
 public:
  Tmux(const fs::path& dir, int columns, int rows, const std::string& term, const std::string& env = "",
       const std::string& arguments = "")
      : socket_(socketDir_.path / "s"), output_(dir / "pane.out") {
    const fs::path script = dir / "run.sh";
    std::ofstream(script) << "cd " << quoted(dir.string()) << " || exit 1\n"
                          << "export LC_ALL=C.UTF-8\n"
                          << (term.empty() ? "" : "export TERM=" + quoted(term) + "\n") << env
                          << "sh -c 'echo $$ > zpaprg.pid; exec \"$0\" \"$@\"' " << quoted(ZPAPRG_BINARY)
                          << " " << arguments << "\n"
                          << "echo \"ZPA-EXIT=$?\"\nexec sleep 600\n";
    // The pane starts only once the output copy runs, so no byte escapes it.
    tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " -s t 'sleep 600' \\; set -g escape-time 0 \\; pipe-pane -O -t t " +
         quoted("cat >> " + quoted(output_.string())) + " \\; respawn-pane -k -t t " +
         quoted("sh " + quoted(script.string())));
    serverPid_ = std::atoi(format("#{pid}").c_str());
  }
  ~Tmux() {
    tmux("kill-server");
    // kill-server returns before the server has gone: wait for its process.
    for (int i = 0; i < 1000 && serverPid_ > 0 && alive(serverPid_); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string tmux(const std::string& args) const {
    return shell("env -u TMUX LC_ALL=C.UTF-8 tmux -S " + quoted(socket_.string()) + " " + args +
                 " 2>/dev/null")
        .output;
  }
  void keys(const std::string& args) const { tmux("send-keys -t t " + args); }
  void text(const std::string& utf8) const { tmux("send-keys -t t -l " + quoted(utf8)); }
  std::string screen(bool attributes = false) const {
    return tmux(std::string("capture-pane -p ") + (attributes ? "-e " : "") + "-t t");
  }
  std::string format(const std::string& f) const {
    std::string out = tmux("display -p -t t " + quoted(f));
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Every byte the program wrote so far.
  std::string output() const {
    std::ifstream in(output_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Waits up to 30 seconds (a loaded machine with the sanitizers is slow) for done().
  template <class Done>
  bool waitUntil(Done done) const {
    for (int i = 0; i < 1500; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  }
  // Waits for text on the screen (with its colour codes when attributes is set).
  bool waitFor(const std::string& text, bool attributes = false) const {
    return waitUntil([&] { return screen(attributes).find(text) != std::string::npos; });
  }
  // Waits until the screen and the cursor stay the same for 100 ms: a frame
  // may reach tmux in pieces, and its last piece puts the cursor in place.
  bool waitForQuiet() const {
    std::string last;
    int same = 0;
    return waitUntil([&] {
      const std::string now = screen() + format("#{cursor_x},#{cursor_y}");
      same = now == last ? same + 1 : 0;
      last = now;
      return same >= 5;
    });
  }
  bool waitForCursorColumn(const std::string& column) const {
    return waitUntil([&] { return format("#{cursor_x}") == column; });
  }

 private:
  static bool alive(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "PID (NAME) STATE ...": the name may hold blanks ("tmux: server").
    const std::size_t close = stat.rfind(") ");
    return close != std::string::npos && stat.compare(close + 2, 1, "Z") != 0;
  }

  TempDir socketDir_;
  fs::path socket_;
  fs::path output_;
  int serverPid_ = 0;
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
    ASSERT_TRUE(t.waitFor("Textmen")) << t.screen();
    t.keys("Enter");
    ASSERT_TRUE(t.waitFor("Textzeile")) << t.screen();
    ASSERT_TRUE(t.waitForQuiet()) << t.screen();
  }
  static std::string row(const std::string& screen, int n) {
    std::size_t at = 0;
    for (int i = 1; i < n && at != std::string::npos; ++i) at = screen.find('\n', at) + 1;
    return screen.substr(at, screen.find('\n', at) - at);
  }
  void expectRestored(const Tmux& t, const std::string& exit) const {
    ASSERT_TRUE(t.waitFor("ZPA-EXIT=" + exit)) << t.screen();
    EXPECT_EQ(t.format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}"), "0 1 0 0")
        << "main screen, visible cursor, normal keypad";
  }
  TempDir dir;
};

TEST_F(ZpaprgInTmux, TypedLettersAndGlyphsArrive) {
  Tmux t(dir.path, 80, 25, "");  // tmux's own TERM (screen)
  openEditor(t);
  t.text("Grüße: äöü ÄÖÜ ß §");
  ASSERT_TRUE(t.waitFor("Grüße: äöü ÄÖÜ ß §")) << t.screen();
  const std::string s = t.screen();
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
  ASSERT_TRUE(t.waitFor("abc def")) << t.screen();
  t.keys("C-Left");  // to the left margin
  EXPECT_TRUE(t.waitForCursorColumn(home)) << t.format("#{cursor_x}");
  t.keys("C-Right");  // behind the line's end
  EXPECT_TRUE(t.waitUntil([&] { return t.format("#{cursor_x}") != home; }));
  t.keys("Left Left Left C-End");  // blank to the end of the line
  EXPECT_TRUE(t.waitUntil([&] { return row(t.screen(), 2).find("def") == std::string::npos; })) << t.screen();
  EXPECT_NE(row(t.screen(), 2).find("abc"), std::string::npos) << t.screen();
  t.keys("C-Left DC");  // delete at the cursor
  EXPECT_TRUE(t.waitUntil([&] { return row(t.screen(), 2) == "     bc"; })) << t.screen();
  t.keys("M-F1");  // Alt+F1: behind the right margin
  EXPECT_TRUE(t.waitUntil([&] { return std::atoi(t.format("#{cursor_x}").c_str()) > 70; }))
      << t.format("#{cursor_x}");
  t.keys("F9");  // the key overview
  EXPECT_TRUE(t.waitFor("Tastenbelegung im Text")) << t.screen();
}

TEST_F(ZpaprgInTmux, CtrlFunctionKeyReachesThePrinter) {
  const fs::path printed = dir.path / "printer.out";
  Tmux t(dir.path, 80, 25, "", "export ZPA_PRINTER=" + quoted(printed.string()) + "\n");
  ASSERT_TRUE(t.waitFor(READY)) << t.screen();
  t.keys("3 Enter");
  ASSERT_TRUE(t.waitFor("Textmen")) << t.screen();
  // Shift+Tab: from "Text" round to "Drucken"; then the first control string
  // of DRUCKER.ZPA. Keys are taken in order, so the second needs no wait.
  t.keys("BTab C-F3");
  ASSERT_TRUE(t.waitFor("Druckereinstellung ist erfolgt")) << t.screen();
  std::ifstream in(printed, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "\x1b@");
}

// The printer-not-ready wait sleeps between its looks at the printer; a key
// still ends it, and the text menu takes keys again.
TEST_F(ZpaprgInTmux, KeyEndsThePrinterNotReadyWait) {
  Tmux t(dir.path, 80, 25, "", "export ZPA_PRINTER=/dev/zpa-no-printer-here\n");
  ASSERT_TRUE(t.waitFor(READY)) << t.screen();
  t.keys("3 Enter");
  ASSERT_TRUE(t.waitFor("Textmen")) << t.screen();
  t.keys("BTab Enter");  // "Drucken"
  ASSERT_TRUE(t.waitFor("Drucker nicht bereit")) << t.screen();
  t.keys("Space");
  EXPECT_TRUE(t.waitUntil([&] { return t.screen().find("Drucker nicht bereit") == std::string::npos; }))
      << t.screen();
  t.keys("Escape");  // the text menu answers again: back to the main menu
  EXPECT_TRUE(t.waitFor("Ihre Wahl")) << t.screen();
}

struct ColourCase {
  const char* term;
  const char* inverse;  // how " <ESC> " (0,7) arrives
};

class ZpaprgColoursInTmux : public ZpaprgInTmux, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ZpaprgColoursInTmux, ShowAsTheTerminalAllows) {
  Tmux t(dir.path, 80, 25, GetParam().term);
  ASSERT_TRUE(t.waitFor(READY)) << t.screen();
  t.keys("3 Enter");
  ASSERT_TRUE(t.waitFor("Textmen")) << t.screen();
  EXPECT_TRUE(t.waitFor(GetParam().inverse, true)) << t.screen(true);
}

// A colour terminal shows the colours; a terminal without them is the monochrome adapter.
INSTANTIATE_TEST_SUITE_P(Terminals, ZpaprgColoursInTmux,
                         ::testing::Values(ColourCase{"xterm-256color", "\x1b[30m\x1b[47m <ESC> "},
                                           ColourCase{"xterm-mono", "\x1b[7m <ESC> "}),
                         [](const auto& caseInfo) {
                           std::string name;
                           for (char c : std::string(caseInfo.param.term)) name += std::isalnum(c) ? c : '_';
                           return name;
                         });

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
  EXPECT_EQ(t.format("#{alternate_on}"), "1");
  t.keys("3 Enter");
  ASSERT_TRUE(t.waitFor("Textmen")) << t.screen();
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

struct SignalCase {
  const char* signal;
  const char* exit;
};

class ZpaprgSignalsInTmux : public ZpaprgInTmux, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ZpaprgSignalsInTmux, SaveTheTextAndRestoreTheTerminal) {
  Tmux t(dir.path, 80, 25, "");
  openEditor(t);
  t.text("Nicht verlieren");
  ASSERT_TRUE(t.waitFor("Nicht verlieren"));
  std::ifstream pidFile(dir.path / "zpaprg.pid");
  std::string pid;
  pidFile >> pid;
  ASSERT_FALSE(pid.empty());
  shell(std::string("kill -") + GetParam().signal + " " + pid);
  expectRestored(t, GetParam().exit);
  std::ifstream saved(dir.path / "NOTFALL.TXT", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Nicht verlieren"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, ZpaprgSignalsInTmux,
                         ::testing::Values(SignalCase{"TERM", "143"}, SignalCase{"HUP", "129"}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.signal); });

TEST_F(ZpaprgInTmux, SmallTerminalWaitsForAResizeAndTakesNoKeysMeanwhile) {
  Tmux t(dir.path, 80, 24, "");
  ASSERT_TRUE(t.waitFor("zu klein")) << t.screen();
  const std::string s = t.screen();
  EXPECT_NE(s.find("80 × 25"), std::string::npos) << s;
  EXPECT_NE(s.find("80 × 24"), std::string::npos) << s;
  t.tmux("resize-window -t t -x 80 -y 25");
  EXPECT_TRUE(t.waitFor(READY)) << t.screen();
  // Smaller again in the middle of the work: keys typed now are refused with
  // the bell, and the window grown back shows the text as it was.
  openEditor(t);
  t.text("vorher");
  ASSERT_TRUE(t.waitFor("vorher")) << t.screen();
  t.tmux("resize-window -t t -x 70 -y 25");
  ASSERT_TRUE(t.waitFor("vorhanden sind 70 × 25")) << t.screen();
  const std::size_t before = t.output().size();
  t.text("XYZ");
  EXPECT_TRUE(t.waitUntil([&] { return t.output().find('\a', before) != std::string::npos; }))
      << "no bell for the refused keys";
  t.tmux("resize-window -t t -x 80 -y 25");
  ASSERT_TRUE(t.waitFor("Textzeile")) << t.screen();
  t.text("!");
  EXPECT_TRUE(t.waitFor("vorher!")) << t.screen();
  EXPECT_EQ(t.screen().find("XYZ"), std::string::npos) << t.screen();
}

// The bytes of a cursor key that come apart on a slow link are still one key
// while the rest arrives within the Esc delay; a lone Esc is Esc after it.
// (A delay of a second here, so the test cannot race a loaded machine.)
TEST_F(ZpaprgInTmux, SplitSequenceIsOneKeyAndALoneEscIsEsc) {
  Tmux t(dir.path, 80, 25, "", "export ESCDELAY=1000\n");
  openEditor(t);
  t.text("eins");
  t.keys("Enter");
  t.text("zwei");
  ASSERT_TRUE(t.waitFor("zwei")) << t.screen();
  const std::string row = t.format("#{cursor_y}");
  t.tmux("send-keys -t t -H 1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.tmux("send-keys -t t -H 5b 41");  // the rest of ESC [ A: cursor up
  EXPECT_TRUE(t.waitUntil([&] { return t.format("#{cursor_y}") != row; })) << t.screen();
  EXPECT_EQ(std::stoi(t.format("#{cursor_y}")), std::stoi(row) - 1);
  EXPECT_NE(t.screen().find("Textzeile"), std::string::npos) << "still in the editor";
  EXPECT_EQ(t.screen().find("[A"), std::string::npos) << t.screen();
  t.tmux("send-keys -t t -H 1b");
  EXPECT_TRUE(t.waitUntil([&] { return t.screen().find("Textzeile") == std::string::npos; }))
      << "Esc left the editor";
}

// The character set of the locale: Latin-1 bytes are letters (E4 is "ä", never
// Alt+D), the screen is sent in Latin-1 with the terminal's line-drawing set
// for the frames; under plain ASCII the letters show as stand-ins.
class ZpaprgLocaleInTmux : public ZpaprgInTmux {
 protected:
  // The German Latin-1 locale, made in a folder of the test's own (LOCPATH).
  bool makeLatin1Locale() const {
    if (!fs::exists("/usr/share/i18n/locales/de_DE")) return false;
    fs::create_directories(dir.path / "locale");
    return shell("localedef -i de_DE -f ISO-8859-1 " +
                 quoted((dir.path / "locale/de_DE.ISO-8859-1").string()) + " >/dev/null 2>&1")
               .status <= 1;  // 1: made, with warnings
  }
};

TEST_F(ZpaprgLocaleInTmux, LatinOneTerminal) {
  if (!makeLatin1Locale()) GTEST_SKIP() << "localedef or the de_DE locale source is missing";
  Tmux t(dir.path, 80, 25, "screen",
         "export LOCPATH=" + quoted((dir.path / "locale").string()) + " LC_ALL=de_DE.ISO-8859-1\n");
  openEditor(t);
  // tmux itself takes its panes' output for UTF-8 and drops the Latin-1
  // letters from its screen, so the editor's own column display tells.
  const auto column = [&t] {
    const std::string s = t.screen();
    const std::size_t at = s.find("Spalte:");
    return at == std::string::npos ? -1 : std::atoi(s.c_str() + at + 7);
  };
  // The frame may reach tmux in pieces: the status line can follow "Textzeile".
  ASSERT_TRUE(t.waitUntil([&] { return column() > 0; })) << t.screen();
  const int home = column();
  const std::size_t before = t.output().size();
  t.tmux("send-keys -t t -H e4 f6 fc c4 d6 dc df a7");  // äöüÄÖÜß§ in Latin-1
  EXPECT_TRUE(t.waitUntil([&] { return column() == home + 8; })) << t.screen();
  // The copy of the pane's output may lag behind its screen.
  const std::string letters = "\xe4\xf6\xfc\xc4\xd6\xdc\xdf\xa7";
  EXPECT_TRUE(t.waitUntil([&] { return t.output().find(letters, before) != std::string::npos; }))
      << "the letters, in Latin-1";
  const std::string out = t.output();
  // Alt+D would have inserted the date.
  EXPECT_EQ(row(t.screen(), 2).find_first_of("0123456789"), std::string::npos) << t.screen();
  // No UTF-8 at all; frames in screen's line-drawing set (shift out, "q" lines).
  EXPECT_EQ(out.find("\xe2\x95"), std::string::npos);
  EXPECT_NE(out.find("\x0elqqqq"), std::string::npos) << "the top left corner of a frame";
}

TEST_F(ZpaprgLocaleInTmux, PlainAsciiTerminal) {
  Tmux t(dir.path, 80, 25, "screen", "export LC_ALL=C\n");
  openEditor(t);
  const std::string home = t.format("#{cursor_x}");
  t.text("ä");  // a terminal set to UTF-8 under a plain locale still types letters
  EXPECT_TRUE(t.waitForCursorColumn(std::to_string(std::stoi(home) + 1))) << t.screen();
  const std::string out = t.output();
  EXPECT_EQ(
      std::count_if(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }), 0)
      << "nothing but ASCII goes out";
  EXPECT_NE(row(t.screen(), 2).find('?'), std::string::npos) << t.screen();
}

// Pasted text through the terminal's bracketed paste: text, never keys.
class ZpaprgPasteInTmux : public ZpaprgInTmux {
 protected:
  // Pastes bytes as the terminal does when the program asked for brackets.
  void paste(const Tmux& t, const std::string& bytes) const {
    const fs::path file = dir.path / "paste.txt";
    std::ofstream(file, std::ios::binary) << bytes;
    t.tmux("load-buffer -b p " + quoted(file.string()) + " \\; paste-buffer -p -r -d -b p -t t");
  }
  // The editor's line number on the status line.
  static int textLine(const std::string& screen) {
    const std::string r = row(screen, 25);
    const std::size_t at = r.find("Textzeile:");
    return at == std::string::npos ? -1 : std::atoi(r.c_str() + at + 10);
  }
};

TEST_F(ZpaprgPasteInTmux, ALongLineIsWrappedAndEscapesAreNoKeys) {
  Tmux t(dir.path, 80, 25, "");
  openEditor(t);
  std::string hundred;
  for (int i = 0; i < 17; ++i) hundred += (i ? " " : "") + std::string("Wort") + std::to_string(i % 10);
  paste(t, hundred);
  // The demo ruler's margins are 6 and 78: 12 words on the first line.
  ASSERT_TRUE(t.waitFor("Wort6")) << t.screen();
  ASSERT_TRUE(t.waitForQuiet());
  std::string s = t.screen();
  EXPECT_EQ(row(s, 2), "     Wort0 Wort1 Wort2 Wort3 Wort4 Wort5 Wort6 Wort7 Wort8 Wort9 Wort0 Wort1") << s;
  EXPECT_EQ(row(s, 3), "     Wort2 Wort3 Wort4 Wort5 Wort6") << s;
  // Alt+D (Esc d), F1 in two spellings and Esc itself inside a paste.
  t.keys("Enter");
  paste(t,
        "vor\x1b"
        "d \x1b[11~\x1bOP\x1b nach\x07");
  ASSERT_TRUE(t.waitFor("nach")) << t.screen();
  ASSERT_TRUE(t.waitForQuiet());
  s = t.screen();
  EXPECT_EQ(row(s, 4), "     vor nach") << s;
  EXPECT_NE(s.find("Textzeile"), std::string::npos) << "still in the editor, no address screen: " << s;
}

TEST_F(ZpaprgPasteInTmux, SixtyLinesGoInAndOneMoreThanTheRoomIsRefused) {
  Tmux t(dir.path, 80, 25, "");
  openEditor(t);
  std::string lines;
  for (int i = 1; i <= 60; ++i) lines += "Zeile " + std::to_string(i) + "\n";
  paste(t, lines);
  ASSERT_TRUE(t.waitUntil([&] { return textLine(t.screen()) == 61; })) << t.screen();
  EXPECT_NE(t.screen().find("Zeile 60"), std::string::npos) << t.screen();
  // Eight more lines fill the text; nine would push line 68 off its end.
  paste(t, "a\nb\nc\nd\ne\nf\ng\nh\ni\n");
  ASSERT_TRUE(t.waitFor("68 Zeilen")) << t.screen();
  EXPECT_EQ(textLine(t.screen()), 61);
  EXPECT_EQ(t.screen().find("\n     a"), std::string::npos) << t.screen();
}

TEST_F(ZpaprgPasteInTmux, AFieldTakesAPasteThatFitsAndRefusesOneThatDoesNot) {
  Tmux t(dir.path, 80, 25, "");
  ASSERT_TRUE(t.waitFor(READY)) << t.screen();
  ASSERT_TRUE(t.waitForQuiet());
  // The bell rings at most every quarter second; the start's beeps are over by then.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  const std::size_t before = t.output().size();
  paste(t, "31");  // the menu's choice field has one cell
  EXPECT_TRUE(t.waitUntil([&] { return t.output().find('\a', before) != std::string::npos; }))
      << "the bell for a refused paste";
  EXPECT_EQ(row(t.screen(), 18).find('3'), std::string::npos) << t.screen();
  paste(t, "3");
  ASSERT_TRUE(t.waitUntil([&] { return row(t.screen(), 18).find('3') != std::string::npos; })) << t.screen();
  t.keys("Enter");
  EXPECT_TRUE(t.waitFor("Textmen")) << t.screen();
}

// The end as the program leaves it: its bottom two rows one row up, the last
// row blank, and the shell going on from row 22, on terminals without an
// alternate screen as on the rest.
class ZpaprgEndInVterm : public ZpaprgInTmux, public ::testing::WithParamInterface<const char*> {};

TEST_P(ZpaprgEndInVterm, LeavesTheScreenAsTheProgramEnds) {
  if (!zpa::terminal::test::terminfoCodes(GetParam())) GTEST_SKIP() << "no terminfo entry " << GetParam();
  Tmux t(dir.path, 80, 25, GetParam());
  ASSERT_TRUE(t.waitFor(READY)) << t.screen();
  t.keys("0 Enter");
  ASSERT_TRUE(t.waitFor("ZPA-EXIT=0")) << t.screen();
  ASSERT_TRUE(t.waitUntil([&] { return t.output().find("ZPA-EXIT=0") != std::string::npos; }));
  zpa::terminal::test::Vterm vt;
  vt.feed(t.output());
  auto text = [&vt](int r) {
    std::string out;
    for (int c = 1; c <= 80; ++c) zpa::appendUtf8(out, vt.cell(r, c).ch);
    return zpa::withoutTrailingBlanks(out);
  };
  EXPECT_EQ(text(22).rfind("ZPA-EXIT=0", 0), 0u) << "the shell goes on at row 22, column 1: " << text(22);
  EXPECT_NE(text(23).find("Ziffer eingeben"), std::string::npos) << "row 24 moved up: " << text(23);
  EXPECT_EQ(text(24), "");
  for (int r = 1; r <= 21; ++r) EXPECT_EQ(text(r).find("ZPA-EXIT"), std::string::npos) << r;
  EXPECT_NE(text(21).find("║"), std::string::npos) << "the menu's frame stays: " << text(21);
  EXPECT_EQ(t.output().find("\x1b[?2004h"), std::string::npos) << "no bracketed paste here";
}

INSTANTIATE_TEST_SUITE_P(Terminals, ZpaprgEndInVterm, ::testing::Values("linux", "vt220"),
                         [](const auto& caseInfo) { return std::string(caseInfo.param); });

TEST_F(ZpaprgInTmux, BracketedPasteIsSwitchedOffAgainAtTheEnd) {
  Tmux t(dir.path, 80, 25, "xterm-256color");
  ASSERT_TRUE(t.waitFor(READY)) << t.screen();
  t.keys("0 Enter");
  ASSERT_TRUE(t.waitFor("ZPA-EXIT=0")) << t.screen();
  const std::string out = t.output();
  const std::size_t on = out.find("\x1b[?2004h");
  ASSERT_NE(on, std::string::npos);
  EXPECT_NE(out.find("\x1b[?2004l", on), std::string::npos);
}

}  // namespace
