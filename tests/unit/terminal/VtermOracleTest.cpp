// The frame writer and the key parser against a real terminal emulator
// (libvterm): random frames and every screen of the scenario scripts must
// show cell for cell, colour for colour and with the cursor where video memory
// has them, under several terminal types and character sets; the bytes of
// libvterm's key encoder must give the DOS key for every key the program uses.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestHost.h"
#include "VtermOracle.h"
#include "app/Program.h"
#include "host/replay/Options.h"
#include "host/replay/Replay.h"
#include "host/replay/ReplayHost.h"
#include "host/terminal/KeyParser.h"
#include "platform/Machine.h"

namespace zpa::terminal::test {
namespace {

namespace fs = std::filesystem;

// Each row becomes one instance of the frame test and, where its terminfo entry is installed, one
// emulator of the scenario test. A term may stand here more than once with different character
// sets.
const TerminalCase TERMINALS[] = {
    {"xterm-256color", Charset::UTF8},
    {"xterm", Charset::UTF8},
    {"screen", Charset::UTF8},
    {"linux", Charset::UTF8},
    {"vt100", Charset::UTF8},
    {"xterm-mono", Charset::UTF8},
    {"xterm-256color", Charset::LATIN1},
    {"screen", Charset::LATIN9},
    {"vt100", Charset::ASCII},
};

// Test names may hold only letters, digits and underscores, so other characters of the term become
// underscores: "xterm-256color" with UTF8 gives "xterm_256color_utf8". The character set has to be
// in the name, since gtest wants the names of a suite to be unique and "vt100" appears with two
// sets.
std::string caseName(const TerminalCase& c) {
  std::string name;
  for (char ch : std::string(c.term)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  switch (c.charset) {
    case Charset::UTF8:
      return name + "_utf8";
    case Charset::LATIN1:
      return name + "_latin1";
    case Charset::LATIN9:
      return name + "_latin9";
    case Charset::ASCII:
      return name + "_ascii";
  }
  return name;
}

// One terminal showing the frames: the writer's bytes go into libvterm.
struct Screen {
  // Members are initialised in the order they are declared, not the order of this list: codes must
  // stay declared before monochrome and writer, which read it.
  Screen(const TerminalCase& c, const TerminalCodes& terminalCodes, bool monochromeAdapter)
      : terminal(c),
        codes(terminalCodes),
        monochrome(monochromeAdapter || codes.monochrome()),
        writer(codes, monochrome, c.charset),
        vt(c.charset) {
    // Puts the emulator in the state the writer starts from. The alternate screen comes first
    // because the clearing acts on the screen then in use. enableAcs prepares the line drawing set
    // for entries such as "screen", whose enterAcs only shifts to it; without it, lines would show
    // as letters.
    vt.feed(codes.enterAltScreen + codes.enableAcs + codes.sgr0 + codes.clearScreen);
  }
  // The frame drawn; what differs afterwards.
  std::string show(const Frame& frame) {
    // Writer and emulator both live on between calls, so a frame is drawn over the one before it.
    // A cell left wrong by one update can therefore turn up in the differences of a later frame.
    vt.feed(writer.update(frame));
    return differences(vt, frame, codes, monochrome, terminal.charset);
  }
  TerminalCase terminal;
  TerminalCodes codes;
  // True for the monochrome adapter and also for a terminal without colours: "xterm-mono" is
  // written and judged by the monochrome rules even in the colour pass.
  bool monochrome;
  FrameWriter writer;
  Vterm vt;
};

class FramesInVterm : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(FramesInVterm, RandomFramesShowExactly) {
  const auto codes = terminfoCodes(GetParam().term);
  if (!codes) GTEST_SKIP() << "no terminfo entry " << GetParam().term;
  for (bool monochromeAdapter : {false, true}) {
    SCOPED_TRACE(monochromeAdapter ? "monochrome adapter" : "colour adapter");
    Screen screen(GetParam(), *codes, monochromeAdapter);
    // The seed is fixed and the generator is made anew for each adapter, so both passes draw the
    // same 300 frames and a failing frame number can be reproduced.
    std::mt19937 random(20261224);
    // Gives 0 to n - 1; n must be above zero. The plain remainder gives the same numbers with
    // every standard library, which the library's distributions do not promise.
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Kept through the whole loop: each round changes the frame of the round before, so small
    // updates are tested over screens that are already full.
    Frame frame;
    for (int i = 0; i < 300; ++i) {
      // Whole new screens, scattered cells, runs of one attribute (text as
      // the program writes it), and the cursor moving and changing.
      const int kind = pick(4);
      // Kind 0 rewrites every cell, kind 1 changes 0 to 19 single cells, kinds 2 and 3 write 0 to
      // 2 runs of 1 to 30 cells. With no changes only the cursor differs, which the writer must
      // handle too.
      const int changes = kind == 0 ? SCREEN_ROWS * SCREEN_COLUMNS : kind == 1 ? pick(20) : pick(3);
      for (int k = 0; k < changes; ++k) {
        const int at = kind == 0 ? k : pick(SCREEN_ROWS * SCREEN_COLUMNS);
        // All 256 attributes can come up, blinking and invisible ones among them. The attribute is
        // drawn once for a run, the characters anew for each cell.
        const auto attr = static_cast<std::uint8_t>(pick(256));
        const int run = kind >= 2 ? 1 + pick(30) : 1;
        // A run goes by cell index and may cross into the next row. The second condition cuts it
        // at the end of the screen: a run of 30 that starts 10 cells before the end writes 10.
        for (int j = at; j < at + run && j < SCREEN_ROWS * SCREEN_COLUMNS; ++j)
          frame.cells[static_cast<std::size_t>(j)] = Cell{static_cast<std::uint8_t>(pick(256)), attr};
      }
      frame.cursorRow = 1 + pick(SCREEN_ROWS);
      frame.cursorColumn = 1 + pick(SCREEN_COLUMNS);
      frame.cursorVisible = pick(4) != 0;
      frame.shape = pick(2) ? CursorShape::INSERT : CursorShape::NORMAL;
      const std::string diff = screen.show(frame);
      // Ends the test at the first bad frame, because the frames after it would mostly repeat the
      // same difference.
      ASSERT_EQ(diff, "") << "frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, FramesInVterm, ::testing::ValuesIn(TERMINALS),
                         [](const auto& caseInfo) { return caseName(caseInfo.param); });

// ------------------------------------------------------------ every screen

// The replay host, with every screen the program waits on checked in each
// terminal first.
class CheckingHost : public replay::ReplayHost {
 public:
  CheckingHost(std::span<const replay::Step> steps, std::ostream& out, bool monochromeAdapter)
      : ReplayHost(steps, out, replay::HostSettings{}) {
    for (const auto& t : TERMINALS) {
      if (const auto codes = terminfoCodes(t.term))
        screens_.push_back(std::make_unique<Screen>(t, *codes, monochromeAdapter));
    }
  }
  // The machine is built with the host, so the host cannot get it in its constructor. This must be
  // called before the first waitKey() or check(), which read the console through the pointer.
  void watch(const Machine& pc) { pc_ = &pc; }
  // The check comes before the key is fetched, while video memory still holds the screen on which
  // the program waits.
  Key waitKey() override {
    check();
    return ReplayHost::waitKey();
  }
  // The screen now, in every terminal.
  void check() {
    // One copy of the console serves all terminals, so they are compared with the same content.
    const Frame frame = Frame::fromConsole(pc_->console);
    ++frames_;
    for (auto& s : screens_) {
      const std::string diff = s->show(frame);
      // Only the first five failures are kept, but show() has already run by then: every emulator
      // must get every frame, or its later screens would be drawn over an outdated one.
      if (!diff.empty() && failures_.size() < 5)
        failures_.push_back(caseName(s->terminal) + ", screen " + std::to_string(frames_) + ":\n" + diff);
    }
  }
  const std::vector<std::string>& failures() const { return failures_; }
  int frames() const { return frames_; }
  std::size_t terminals() const { return screens_.size(); }

 private:
  const Machine* pc_ = nullptr;
  // Held by pointer because a Screen must not move when the vector grows: its Vterm cannot be
  // copied and has given libvterm its own address for the callbacks.
  std::vector<std::unique_ptr<Screen>> screens_;
  std::vector<std::string> failures_;
  int frames_ = 0;
};

// Runs when the test suite is instantiated. The order of a directory listing is unspecified, so
// the names are sorted to keep the order of the tests stable.
std::vector<std::string> scenarioNames() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(ZPA_SCENARIOS)) {
    if (e.path().extension() == ".keys") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ProgramScreensInVterm : public ::testing::TestWithParam<std::string> {};

TEST_P(ProgramScreensInVterm, ShowAsVideoMemoryHasThem) {
  const fs::path scenarios(ZPA_SCENARIOS);
  const std::string script = fileText(scenarios / (GetParam() + ".keys"));
  // The options stand on the script's first line, as the scenario runner reads them.
  std::vector<std::string> words;
  // For "<# options: a b>" the mark is 11 characters long and '>' stands at index 15, so the 4
  // characters " a b" are split into the words "a" and "b". A script without the mark runs with no
  // extra options.
  if (const std::string mark = "<# options:"; script.rfind(mark, 0) == 0) {
    std::istringstream line(script.substr(mark.size(), script.find('>') - mark.size()));
    for (std::string w; line >> w;) words.push_back(w);
  }
  zpa::test::TempDir dir;
  for (const char* f : {"START.ZPA", "MEM.ZPA"}) fs::copy_file(fs::path(ZPA_SCREENS) / f, dir.path / f);
  if (fs::is_directory(scenarios / (GetParam() + ".dir"))) {
    fs::copy(scenarios / (GetParam() + ".dir"), dir.path, fs::copy_options::overwrite_existing);
  } else {
    ASSERT_EQ(std::system(("'" MKDEMO_BINARY "' '" + dir.path.string() + "' >/dev/null 2>&1").c_str()), 0);
  }
  // These are views into words and dirArgument, so neither may change or go away before the
  // options are parsed.
  std::vector<std::string_view> arguments(words.begin(), words.end());
  const std::string dirArgument = dir.path.string();
  arguments.insert(arguments.begin(), {"--dir", dirArgument});
  arguments.push_back("-");
  // A fixed day, so that the outcome does not hang on the date of the run.
  replay::OptionsResult parsed = replay::parseOptions(arguments, replay::CalendarDay{1990, 6, 1});
  ASSERT_FALSE(parsed.error) << *parsed.error;
  const replay::ParseResult steps = replay::parseScript(script);
  ASSERT_FALSE(steps.error);
  const replay::ReplayOptions& o = parsed.options;
  // o refers to parsed.options, so the new path is also what machineOptions(o) sees below. A
  // relative name now lands in the temporary directory.
  if (o.printerFile) parsed.options.printerFile = dir.path / *o.printerFile;

  std::ostringstream discarded;
  CheckingHost host(steps.steps, discarded, o.monochrome);
  if (host.terminals() == 0) GTEST_SKIP() << "no terminfo entries";
  Machine pc(host, replay::machineOptions(o));
  host.attach(pc);
  host.watch(pc);
  replay::applyStartSettings(o, host);
  {
    // The inner scope destroys the program before the disk files are closed and the last screen is
    // checked. RunEnded is an ordinary end of a run; another exception would fail the test.
    Program program(pc);
    try {
      program.run();
    } catch (const RunEnded&) {
    }
  }
  pc.disk.closeAll();
  host.check();  // the last screen too (a start failure waits for no key)
  // Reported only after the run and without stopping, so one run shows all the failures kept.
  for (const auto& f : host.failures()) ADD_FAILURE() << f;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ProgramScreensInVterm, ::testing::ValuesIn(scenarioNames()),
                         [](const auto& caseInfo) {
                           // Same replacement as in caseName(). Scenario names that differ only in
                           // punctuation, such as "a-b" and "a_b", would clash.
                           std::string name;
                           for (char c : caseInfo.param)
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

// ------------------------------------------------------------ keys

struct KeyCase {
  const char* name;
  Key want;
  // Null for the function keys, whose bytes pressed() works out from the name.
  std::string (*press)(Vterm&);
};

// Adds the entry's sequences to those the parser knows by itself.
KeyParser parserFor(const TerminalCodes& codes) {
  KeyParser p;
  for (const auto& [bytes, key] : codes.keySequences) p.addSequence(bytes, key);
  return p;
}

// The keys a parser makes of bytes, the Esc delay run out at the end.
std::vector<Key> keysOf(KeyParser& parser, const std::string& bytes) {
  parser.feed(bytes);
  std::vector<Key> keys;
  while (auto k = parser.next()) keys.push_back(*k);
  // A lone Esc byte may be the start of a sequence, so the parser holds it back. The timeout
  // settles it as the Esc key, and the second loop collects what that releases.
  parser.timeout();
  while (auto k = parser.next()) keys.push_back(*k);
  return keys;
}

std::vector<KeyCase> keyCases() {
  using namespace keys;
  // Ctrl+Y is wanted as character 25, the control code of the 25th letter. Keypad5 has the key of
  // application mode here; the test puts in the digit for the other mode.
  std::vector<KeyCase> cases = {
      {"Enter", Key::character(ENTER), [](Vterm& v) { return v.key(VTERM_KEY_ENTER); }},
      {"Tab", Key::character(TAB), [](Vterm& v) { return v.key(VTERM_KEY_TAB); }},
      {"ShiftTab", Key::extended(SCAN_SHIFT_TAB),
       [](Vterm& v) { return v.key(VTERM_KEY_TAB, VTERM_MOD_SHIFT); }},
      {"Backspace", Key::character(BACKSPACE), [](Vterm& v) { return v.key(VTERM_KEY_BACKSPACE); }},
      {"Esc", Key::character(ESC), [](Vterm& v) { return v.key(VTERM_KEY_ESCAPE); }},
      {"Up", Key::extended(SCAN_UP), [](Vterm& v) { return v.key(VTERM_KEY_UP); }},
      {"Down", Key::extended(SCAN_DOWN), [](Vterm& v) { return v.key(VTERM_KEY_DOWN); }},
      {"Left", Key::extended(SCAN_LEFT), [](Vterm& v) { return v.key(VTERM_KEY_LEFT); }},
      {"Right", Key::extended(SCAN_RIGHT), [](Vterm& v) { return v.key(VTERM_KEY_RIGHT); }},
      {"Home", Key::extended(SCAN_HOME), [](Vterm& v) { return v.key(VTERM_KEY_HOME); }},
      {"End", Key::extended(SCAN_END), [](Vterm& v) { return v.key(VTERM_KEY_END); }},
      {"PageUp", Key::extended(SCAN_PGUP), [](Vterm& v) { return v.key(VTERM_KEY_PAGEUP); }},
      {"PageDown", Key::extended(SCAN_PGDN), [](Vterm& v) { return v.key(VTERM_KEY_PAGEDOWN); }},
      {"Insert", Key::extended(SCAN_INS), [](Vterm& v) { return v.key(VTERM_KEY_INS); }},
      {"Delete", Key::extended(SCAN_DEL), [](Vterm& v) { return v.key(VTERM_KEY_DEL); }},
      {"CtrlLeft", Key::extended(SCAN_CTRL_LEFT),
       [](Vterm& v) { return v.key(VTERM_KEY_LEFT, VTERM_MOD_CTRL); }},
      {"CtrlRight", Key::extended(SCAN_CTRL_RIGHT),
       [](Vterm& v) { return v.key(VTERM_KEY_RIGHT, VTERM_MOD_CTRL); }},
      {"CtrlHome", Key::extended(SCAN_CTRL_HOME),
       [](Vterm& v) { return v.key(VTERM_KEY_HOME, VTERM_MOD_CTRL); }},
      {"CtrlEnd", Key::extended(SCAN_CTRL_END),
       [](Vterm& v) { return v.key(VTERM_KEY_END, VTERM_MOD_CTRL); }},
      {"CtrlPageUp", Key::extended(SCAN_CTRL_PGUP),
       [](Vterm& v) { return v.key(VTERM_KEY_PAGEUP, VTERM_MOD_CTRL); }},
      {"CtrlPageDown", Key::extended(SCAN_CTRL_PGDN),
       [](Vterm& v) { return v.key(VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL); }},
      {"Keypad5", Key::extended(SCAN_CENTER), [](Vterm& v) { return v.key(VTERM_KEY_KP_5); }},
      {"CtrlY", Key::character(25), [](Vterm& v) { return v.character(U'y', VTERM_MOD_CTRL); }},
      {"Space", Key::character(SPACE), [](Vterm& v) { return v.character(U' '); }},
  };
  static constexpr const char* FKEY_NAMES[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
  static constexpr const char* SHIFT_NAMES[] = {"ShiftF1", "ShiftF2", "ShiftF3", "ShiftF4", "ShiftF5",
                                                "ShiftF6", "ShiftF7", "ShiftF8", "ShiftF9", "ShiftF10"};
  static constexpr const char* CTRL_NAMES[] = {"CtrlF1", "CtrlF2", "CtrlF3", "CtrlF4", "CtrlF5",
                                               "CtrlF6", "CtrlF7", "CtrlF8", "CtrlF9", "CtrlF10"};
  static constexpr const char* ALT_NAMES[] = {"AltF1", "AltF2", "AltF3", "AltF4", "AltF5",
                                              "AltF6", "AltF7", "AltF8", "AltF9", "AltF10"};
  // Function keys are pressed by pressed() from their names.
  for (int n = 1; n <= 10; ++n) {
    // The scan codes of ten function keys follow each other within each group, so F10 is SCAN_F1 +
    // 9.
    const auto i = static_cast<std::size_t>(n - 1);
    const auto f = static_cast<std::uint8_t>(n - 1);
    cases.push_back({FKEY_NAMES[i], Key::extended(static_cast<std::uint8_t>(SCAN_F1 + f)), nullptr});
    cases.push_back({SHIFT_NAMES[i], Key::extended(static_cast<std::uint8_t>(SCAN_SHIFT_F1 + f)), nullptr});
    cases.push_back({CTRL_NAMES[i], Key::extended(static_cast<std::uint8_t>(SCAN_CTRL_F1 + f)), nullptr});
    cases.push_back({ALT_NAMES[i], Key::extended(static_cast<std::uint8_t>(SCAN_ALT_F1 + f)), nullptr});
  }
  return cases;
}

// The bytes for a case: its own press, or a function key with the
// modifier its name begins with.
std::string pressed(Vterm& v, const KeyCase& c) {
  if (c.press) return c.press(v);
  const std::string name(c.name);
  // The search is for a capital F, so the small f in "Shift" does not count: in "ShiftF10" it is
  // found at index 5 and "10" is read from index 6.
  const int n = std::stoi(name.substr(name.find('F') + 1));
  VTermModifier mods = VTERM_MOD_NONE;
  if (name.rfind("Shift", 0) == 0) mods = VTERM_MOD_SHIFT;
  if (name.rfind("Ctrl", 0) == 0) mods = VTERM_MOD_CTRL;
  if (name.rfind("Alt", 0) == 0) mods = VTERM_MOD_ALT;
  return v.key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), mods);
}

TEST(KeysFromVterm, EveryKeyTheProgramUsesArrivesAsItsDosKey) {
  // The bytes do not depend on the terminfo entry in use: the parser knows
  // the xterm conventions besides what an entry names.
  for (const char* term : {"xterm-256color", "screen", "linux"}) {
    const auto codes = terminfoCodes(term);
    if (!codes) continue;
    for (bool applicationMode : {false, true}) {
      SCOPED_TRACE(std::string(term) + (applicationMode ? ", keypad on" : ", keypad off"));
      // A new emulator for each mode, so that application mode cannot carry over into the next
      // pass.
      Vterm v;
      // What the program sends at start (smkx) puts the cursor keys and the keypad in application mode.
      if (applicationMode) v.feed("\x1b[?1h\x1b=");
      for (const KeyCase& c : keyCases()) {
        const std::string bytes = pressed(v, c);
        // A new parser for each key, so that bytes left over from one case cannot spoil the next.
        KeyParser parser = parserFor(*codes);
        const std::vector<Key> got = keysOf(parser, bytes);
        // Keypad 5 is the centre key only in application mode; otherwise it types its digit.
        const Key want = std::string(c.name) == "Keypad5" && !applicationMode ? Key::character('5') : c.want;
        // The whole list is compared: a sequence that gave the right key and then stray characters
        // would fail too.
        EXPECT_EQ(got, std::vector<Key>{want}) << c.name << " sent as " << ::testing::PrintToString(bytes);
      }
    }
  }
}

// The parser gets no terminfo sequences here, so letters must work by its own rules. It serves all
// letters in turn, so bytes left pending by one would show up in the next.
TEST(KeysFromVterm, LettersAndAltLettersArrive) {
  Vterm v;
  KeyParser parser;
  const std::u32string letters = U"azAZ09äöüÄÖÜß§é";
  for (char32_t c : letters) {
    const auto want = unicodeToCp437(c);
    // The program works in code page 437, where ä is 132, so each test letter must exist there
    // before its key can be compared.
    ASSERT_TRUE(want);
    EXPECT_EQ(keysOf(parser, v.character(c)), std::vector<Key>{Key::character(*want)}) << static_cast<int>(c);
  }
  for (char c = 'a'; c <= 'z'; ++c) {
    // Alt is sent as an Esc byte before the letter, and the parser must make one extended key of
    // the two, not Esc and a letter.
    const std::string bytes = v.character(static_cast<char32_t>(c), VTERM_MOD_ALT);
    EXPECT_EQ(keysOf(parser, bytes), std::vector<Key>{Key::extended(keys::altLetterScan(c))}) << c;
  }
}

}  // namespace
}  // namespace zpa::terminal::test
