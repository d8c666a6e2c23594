// When the replay host runs a script's snapshots and settings, which keys a
// poll may see, how a run ends, and what the printer does with its bytes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "TestHost.h"
#include "host/replay/ReplayHost.h"
#include "platform/DosError.h"

namespace zpa::replay {
namespace {

// These tests drive the replay host directly, making the calls the running program would make:
// waiting and polling for keys, printing, and reporting events. load() parses a script into steps,
// builds the host on them and then a machine on the host. Directives take effect only as keys are
// taken, so each test alternates key calls with checks of the stream, the disk or the printer
// file. A run ends by a thrown RunEnded, which endOf() catches; finish() then writes the end event
// and the last snapshot.
class ReplayHostTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::ostringstream out;
  std::vector<Step> steps;
  std::optional<ReplayHost> host;
  // Declared last and so destroyed first: the machine goes before the host it was built on, and
  // the host before its steps and stream.
  std::optional<Machine> pc;

  // A second call replaces host and machine but does not clear the stream, so headers() would then
  // list both runs.
  void load(const std::string& script, HostSettings settings = {}) {
    const ParseResult parsed = parseScript(script);
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    steps = parsed.steps;
    host.emplace(steps, out, settings);
    MachineOptions options;
    options.directory = dir.path;
    pc.emplace(*host, options);
    // The two need each other: the machine is built with the host, so the host can learn of the
    // machine only afterwards.
    host->attach(*pc);
  }
  RunEnded::Why endOf(auto&& call) {
    try {
      call();
    } catch (const RunEnded& ended) {
      return ended.why;
    }
    ADD_FAILURE() << "the run did not end";
    // Reached only after the failure is recorded; the value merely satisfies the return type.
    return RunEnded::Why::ENDED;
  }
  // The snapshot headers written so far.
  std::vector<std::string> headers() const {
    std::vector<std::string> found;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      // Beeps stay in this list, unlike in the outline of the end-to-end tests.
      if (line.starts_with("=== ") || line.starts_with("! ")) found.push_back(line);
    }
    return found;
  }
};

TEST_F(ReplayHostTest, WaitRunsWhatStandsBeforeItsKey) {
  load("<snap one>a<snap two><set printer-status 7>b");
  EXPECT_EQ(host->waitKey(), Key::character('a'));
  EXPECT_EQ(headers(), (std::vector<std::string>{"=== snap 1 one cursor 1,1 visible shape 6-7"}));
  // Still the default, because the <set> stands behind the key a and runs only with the wait for
  // b.
  EXPECT_EQ(host->printerStatus(0x379), 223);
  EXPECT_EQ(host->waitKey(), Key::character('b'));
  EXPECT_EQ(headers().size(), 2u);
  EXPECT_EQ(host->printerStatus(0x379), 7);
}

TEST_F(ReplayHostTest, PollSeesOnlyKeysTypedAhead) {
  load("<snap s>a<snap t><~Esc><~x*2>b");
  // The next key, a, is not marked with "~", so a poll finds nothing and leaves the snapshot
  // before it alone.
  EXPECT_EQ(host->pollKey(), std::nullopt);
  EXPECT_TRUE(out.str().empty()) << "a poll without a key runs nothing";
  EXPECT_EQ(host->waitKey(), Key::character('a'));
  // Taking a typed-ahead key by poll also runs the directives before it, here <snap t>.
  EXPECT_EQ(host->pollKey(), Key::character(27));
  EXPECT_EQ(headers().size(), 2u);
  EXPECT_EQ(host->pollKey(), Key::character('x'));
  EXPECT_EQ(host->waitKey(), Key::character('x')) << "a wait takes keys typed ahead too";
  EXPECT_EQ(host->pollKey(), std::nullopt);
  EXPECT_EQ(host->waitKey(), Key::character('b'));
  // a, Esc, x twice and b: repeated keys count one by one.
  EXPECT_EQ(host->keysTaken(), 5);
}

TEST_F(ReplayHostTest, RepeatedKeysComeOneByOne) {
  load("<Down*3>z");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(host->waitKey(), Key::extended(keys::SCAN_DOWN));
  EXPECT_EQ(host->waitKey(), Key::character('z'));
}

TEST_F(ReplayHostTest, WaitOnAnExhaustedScriptEndsAfterTheLastDirectives) {
  load("a<snap last>");
  host->waitKey();
  // The wait finds no key but first runs the directives left at the end, so "snap 1 last" comes
  // before the end event.
  EXPECT_EQ(endOf([&] { host->waitKey(); }), RunEnded::Why::KEYS_EXHAUSTED);
  host->finish(RunEnded::Why::KEYS_EXHAUSTED);
  EXPECT_EQ(headers(),
            (std::vector<std::string>{"=== snap 1 last cursor 1,1 visible shape 6-7", "! end keys-exhausted",
                                      "=== snap 2 end cursor 1,1 visible shape 6-7"}));
}

TEST_F(ReplayHostTest, EndlessPollingEndsTheRun) {
  struct Case {
    const char* script;
    RunEnded::Why why;
  };
  // The reason depends on what is left: with no key remaining the keys are exhausted; with k still
  // there, which a poll cannot see, the run is stuck.
  for (const Case c : {Case{"", RunEnded::Why::KEYS_EXHAUSTED}, Case{"<snap>k", RunEnded::Why::STUCK}}) {
    load(c.script);
    // One poll fewer than the limit passes quietly; the next one throws.
    for (long i = 1; i < POLLS_WITHOUT_KEY_LIMIT; ++i) ASSERT_EQ(host->pollKey(), std::nullopt);
    EXPECT_EQ(endOf([&] { host->pollKey(); }), c.why) << c.script;
  }
}

TEST_F(ReplayHostTest, AKeyStartsTheCountOfPollsAgain) {
  load("a<~b>c");
  for (long i = 1; i < POLLS_WITHOUT_KEY_LIMIT; ++i) ASSERT_EQ(host->pollKey(), std::nullopt);
  host->waitKey();
  EXPECT_EQ(host->pollKey(), Key::character('b'));
  // Together with the first loop this is far more than the limit allows, so it passes only because
  // the keys in between set the count back to zero.
  for (long i = 1; i < POLLS_WITHOUT_KEY_LIMIT; ++i) ASSERT_EQ(host->pollKey(), std::nullopt);
  EXPECT_EQ(endOf([&] { host->pollKey(); }), RunEnded::Why::STUCK);
}

TEST_F(ReplayHostTest, SettingsReachTheDisk) {
  load("<set write-protect on><set disk-full-after 3>a<set write-protect off>b");
  host->waitKey();
  EXPECT_TRUE(pc->disk.writeProtected());
  int handle = 0;
  EXPECT_EQ(pc->disk.open("X.TXT", OpenMode::OUTPUT, handle), dos::WRITE_PROTECTED);
  host->waitKey();
  EXPECT_FALSE(pc->disk.writeProtected());
  ASSERT_EQ(pc->disk.open("X.TXT", OpenMode::OUTPUT, handle), dos::OK);
  // The limit of 3 bytes was set before a and still holds after the protection is lifted, so the
  // fourth byte does not fit.
  EXPECT_EQ(pc->disk.write(handle, "abcd"), dos::DISK_FULL);
}

TEST_F(ReplayHostTest, PrinterFailsAfterItsBytesAndTheFileKeepsWhatWasPrinted) {
  // The limit counts from its <set>, not from the start of the run: the three bytes printed before
  // it are free. Of the two allowed, the next call uses one; the call after that prints only x and
  // fails, and the one after prints nothing. After "off" all three bytes pass again, which gives
  // xyz, x, x, xyz.
  load("a<set printer-fail-after 2>b<set printer-fail-after off>c",
       HostSettings{false, dir.path / "LPT.OUT"});
  const std::array<std::uint8_t, 3> bytes = {'x', 'y', 'z'};
  host->waitKey();
  EXPECT_EQ(host->writePrinter(bytes), dos::OK);
  host->waitKey();
  EXPECT_EQ(host->writePrinter(std::span(bytes).first(1)), dos::OK);
  EXPECT_EQ(host->writePrinter(bytes), dos::DEVICE_IO_ERROR);
  EXPECT_EQ(host->writePrinter(bytes), dos::DEVICE_IO_ERROR);
  host->waitKey();
  EXPECT_EQ(host->writePrinter(bytes), dos::OK);
  host->finish(RunEnded::Why::ENDED);
  EXPECT_EQ(dir.read("LPT.OUT"),
            "xyz"
            "x"
            "x"
            "xyz");
}

TEST_F(ReplayHostTest, PrinterFileIsAppendedTo) {
  dir.write("LPT.OUT", "old\r\n");
  load("", HostSettings{false, dir.path / "LPT.OUT"});
  const std::array<std::uint8_t, 2> bytes = {'n', 'w'};
  EXPECT_EQ(host->writePrinter(bytes), dos::OK);
  // The file is read only after the run has been finished.
  host->finish(RunEnded::Why::ENDED);
  EXPECT_EQ(dir.read("LPT.OUT"), "old\r\nnw");
}

TEST_F(ReplayHostTest, EventsAreLinesOfTheirOwn) {
  load("");
  host->beep();
  host->tone(800, 3);
  host->dateChanged(1990, 6, 1);
  pc->console.locate(12, 40);
  pc->console.showCursor(false);
  pc->console.setCursorShape(0, 7);
  // The cursor in the last header is read at the time of finish(), so it shows the place, hidden
  // state and shape set just above. Month and day in the date event are padded to two digits.
  host->finish(RunEnded::Why::STUCK);
  EXPECT_EQ(headers(), (std::vector<std::string>{"! beep", "! tone 800 3", "! date 1990-06-01", "! end stuck",
                                                 "=== snap 1 end cursor 12,40 hidden shape 0-7"}));
}

}  // namespace
}  // namespace zpa::replay
