/*
 * Feeds terminal bytes to a KeyParser and compares what comes out with the DOS keys expected:
 * characters as CP437 codes, other keys as scan codes. Bytes go in through feed and come out
 * through next, which gives keys, or nextInput, which also gives pastes and refused characters. An
 * unfinished sequence stays in the parser until more bytes arrive or timeout says that the Esc
 * delay is over. The tests therefore split sequences between feeds and drain the parser both
 * before and after the delay.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/KeyParser.h"

namespace zpa::terminal {
namespace {

// Takes keys until the parser has none ready. That does not mean its buffer is empty: a lone Esc
// or half a sequence stays behind.
std::vector<Key> drain(KeyParser& parser) {
  std::vector<Key> out;
  while (auto k = parser.next()) out.push_back(*k);
  return out;
}

// All keys of bytes, the Esc delay running out at the end.
std::vector<Key> parse(std::string_view bytes) {
  KeyParser parser;
  parser.feed(bytes);
  std::vector<Key> out = drain(parser);
  // Keys that are already certain come out before the delay ends; the timeout then settles the
  // rest. A lone Esc becomes key 27, while the cut-off ESC [ 1 ; 5 is dropped.
  parser.timeout();
  for (Key k : drain(parser)) out.push_back(k);
  return out;
}

// A key that gives a character, by its CP437 code: 132 is ä.
Key ch(std::uint8_t c) {
  return Key::character(c);
}
// A key without a character, by the scan code DOS reports after a zero byte: 72 is cursor up, 59
// is F1.
Key ext(std::uint8_t s) {
  return Key::extended(s);
}

// One line of the table: the bytes a terminal sends, the keys they must give and the words shown
// on a failure.
struct Case {
  const char* what;
  std::string bytes;
  std::vector<Key> keys;
};

TEST(KeyParser, TerminalBytesBecomeDosKeys) {
  const std::vector<Case> cases = {
      {"letters and digits", "aZ7", {ch('a'), ch('Z'), ch('7')}},
      {"Enter, Tab, Backspace as DEL and as BS", "\r\t\x7f\b", {ch(13), ch(9), ch(8), ch(8)}},
      {"control letters", "\x01\x1a", {ch(1), ch(26)}},
      {"German letters in UTF-8", "äöüÄÖÜß", {ch(132), ch(148), ch(129), ch(142), ch(153), ch(154), ch(225)}},
      {"paragraph sign is code 21", "§", {ch(21)}},
      {"a character CP437 lacks is typed as its stand-in",
       "a€b",
       {ch('a'), ch('E'), ch('U'), ch('R'), ch('b')}},
      {"typographic quotes, dashes and marked letters",
       "„“–…ł",
       {ch('"'), ch('"'), ch('-'), ch('.'), ch('.'), ch('.'), ch('l')}},
      {"a character without a stand-in is left out",
       "a\xe2\x98\x83"
       "b",
       {ch('a'), ch('b')}},
      {"cursor keys, CSI and SS3", "\x1b[A\x1b[B\x1bOC\x1bOD", {ext(72), ext(80), ext(77), ext(75)}},
      {"Home and End in three spellings",
       "\x1b[H\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {ext(71), ext(79), ext(71), ext(79), ext(71), ext(79)}},
      {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {ext(73), ext(81), ext(82), ext(83)}},
      {"keypad centre key", "\x1b[E\x1bOE\x1bOu\x1b[G", {ext(76), ext(76), ext(76), ext(76)}},
      {"Ctrl cursor keys",
       "\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[1;5H\x1b[5;5~\x1b[6;5~",
       {ext(115), ext(116), ext(117), ext(119), ext(132), ext(118)}},
      {"modifiers DOS has no code for are dropped",
       "\x1b[1;2A\x1b[1;3B\x1b[2;5~",
       {ext(72), ext(80), ext(82)}},
      {"rxvt Ctrl cursor keys", "\x1bOd\x1bOc\x1b[5^", {ext(115), ext(116), ext(132)}},
      {"F1-F4 as SS3 and CSI", "\x1bOP\x1bOQ\x1b[R\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
      {"F1-F10 with tilde", "\x1b[11~\x1b[15~\x1b[17~\x1b[21~", {ext(59), ext(63), ext(64), ext(68)}},
      {"Linux console F1-F5", "\x1b[[A\x1b[[E", {ext(59), ext(63)}},
      {"Shift+F keys", "\x1b[1;2P\x1b[15;2~\x1b[21;2~", {ext(84), ext(88), ext(93)}},
      {"Ctrl+F keys", "\x1b[1;5R\x1b[19;5~\x1b[21;5~", {ext(96), ext(101), ext(103)}},
      {"Alt+F keys", "\x1b[1;3P\x1b[15;3~\x1b[21;3~", {ext(104), ext(108), ext(113)}},
      {"old xterm modifier in SS3", "\x1bO5R", {ext(96)}},
      {"Alt wins over Ctrl and Shift", "\x1b[1;8Q", {ext(105)}},
      {"F11 and F12", "\x1b[23~\x1b[24;5~", {ext(133), ext(138)}},
      {"Shift+Tab", "\x1b[Z", {ext(15)}},
      {"Alt+letter as Esc prefix, either case",
       "\x1b"
       "a\x1bS\x1bm",
       {ext(30), ext(31), ext(50)}},
      {"Alt+digits",
       "\x1b"
       "1\x1b"
       "0\x1b-",
       {ext(120), ext(129), ext(130)}},
      {"Alt+letter from a Meta key that sets bit 8", "\xe1", {ext(30)}},
      {"Alt+letter reported as CSI u", "\x1b[97;3u", {ext(30)}},
      {"Alt with a key sequence", "\x1b\x1b[11~", {ext(104)}},
      {"a lone Esc", "\x1b", {ch(27)}},
      {"two Esc keys", "\x1b\x1b", {ch(27), ch(27)}},
      {"Esc then a non-letter", "\x1b\r", {ch(27), ch(13)}},
      {"Esc O alone is Alt+O", "\x1bO", {ext(24)}},
      {"an unknown sequence is dropped, what follows stays", "\x1b[99~x\x1b[?1;2cy", {ch('x'), ch('y')}},
      {"an unfinished sequence is dropped at the delay", "a\x1b[1;5", {ch('a')}},
      {"keypad in application mode", "\x1bOM\x1bOq\x1bOk", {ch(13), ch('1'), ch('+')}},
      {"Ctrl+Space gives nothing", std::string(1, '\0'), {}},
  };
  // parse makes a new parser for each case, so bytes left over from one cannot change the next.
  for (const auto& c : cases) EXPECT_EQ(parse(c.bytes), c.keys) << c.what;
}

TEST(KeyParser, WaitsForTheRestOfASplitSequence) {
  KeyParser parser;
  parser.feed("\x1b[1;");
  // An empty result with waiting() true tells the caller to start the Esc delay; no key may be
  // guessed from the half sequence.
  EXPECT_FALSE(parser.next());
  EXPECT_TRUE(parser.waiting());
  parser.feed("5R");
  // The two parts join to ESC [ 1 ; 5 R, which is Ctrl+F3 and code 96, and nothing is left to wait
  // for.
  EXPECT_EQ(drain(parser), std::vector<Key>{ext(96)});
  EXPECT_FALSE(parser.waiting());

  parser.feed("\xc3");  // first byte of "ä"
  EXPECT_FALSE(parser.next());
  // C3 and A4 arrive in separate feeds and still make one character; the first byte alone must not
  // be taken for a Meta key.
  parser.feed("\xa4");
  EXPECT_EQ(drain(parser), std::vector<Key>{ch(132)});

  parser.feed("\x1b");  // Esc or the start of Alt+x: only the delay tells
  EXPECT_FALSE(parser.next());
  parser.feed("x");
  EXPECT_EQ(drain(parser), std::vector<Key>{ext(45)});
}

TEST(KeyParser, TypedAheadKeysComeOutInOrder) {
  EXPECT_EQ(parse("ab\x1b[Dc\x1bOPd"),
            (std::vector<Key>{ch('a'), ch('b'), ext(75), ch('c'), ext(59), ch('d')}));
}

// Sequences added from terminfo are looked up before the built-in ones: ESC [ 11 ~ would give 59
// for F1 and gives 60 here.
TEST(KeyParser, TerminfoSequencesComeFirst) {
  KeyParser parser;
  parser.addSequence("\x1b[25~", ext(86));  // a terminal whose Shift+F3 is its F13
  parser.addSequence("\x1b[11~", ext(60));  // an entry that says F2 where xterm means F1
  parser.addSequence("x", ext(1));          // single bytes are characters, never sequences
  parser.feed("\x1b[25~\x1b[11~x");
  EXPECT_EQ(drain(parser), (std::vector<Key>{ext(86), ext(60), ch('x')}));
}

TEST(KeyParser, NeverLoopsOrGrowsOnGarbage) {
  std::string garbage;
  // 37 is odd, so the sum runs through all 256 byte values before it repeats, Esc and the UTF-8
  // lead bytes among them.
  for (int i = 0; i < 2000; ++i) garbage.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
  KeyParser parser;
  parser.feed(garbage);
  drain(parser);
  parser.timeout();
  drain(parser);
  EXPECT_FALSE(parser.waiting());
  // A sequence that never ends is given up on.
  parser.feed("\x1b[" + std::string(100, '1'));
  drain(parser);
  EXPECT_FALSE(parser.waiting());
}

}  // namespace
}  // namespace zpa::terminal

namespace zpa::terminal {
namespace {

// Bytes 0x80 and up in each character set: letters where the set has them,
// Meta only where the set leaves the eighth bit free and the terminal says so.
TEST(KeyParser, HighBytesFollowTheCharacterSet) {
  struct SetCase {
    Charset charset;
    bool meta;
    std::string bytes;
    std::vector<Key> keys;
  };
  // E4 is the letter d (64 hex) with bit 8 set, which is what a Meta key sends; in Latin-1 the
  // same byte is ä.
  const Key altD = ext(32);
  const std::vector<SetCase> cases = {
      {Charset::LATIN1,
       true,
       "\xe4\xf6\xfc\xc4\xd6\xdc\xdf\xa7",
       {ch(132), ch(148), ch(129), ch(142), ch(153), ch(154), ch(225), ch(21)}},
      {Charset::LATIN1, true, "\xa4", {}},  // the currency sign: no CP437 code, no stand-in
      {Charset::LATIN9, true, "\xe4\xa4", {ch(132), ch('E'), ch('U'), ch('R')}},  // the euro sign at A4
      {Charset::LATIN9, true, "\xbd", {ch('o'), ch('e')}},                        // œ
      {Charset::UTF8, true, "\xc3\xa4", {ch(132)}},
      {Charset::UTF8, true, "\xe4", {altD}},  // no UTF-8: Meta+d
      {Charset::UTF8, false, "\xe4", {}},
      {Charset::ASCII, true, "\xe4", {altD}},
      {Charset::ASCII, false, "\xe4", {}},
      {Charset::ASCII, false, "\xc3\xa4", {ch(132)}},  // a UTF-8 terminal under a plain locale
  };
  for (const auto& c : cases) {
    KeyParser parser;
    // The set is chosen before any byte is fed, because it decides how bytes from 0x80 up are
    // read.
    parser.setCharset(c.charset, c.meta);
    parser.feed(c.bytes);
    std::vector<Key> got = drain(parser);
    parser.timeout();
    for (Key k : drain(parser)) got.push_back(k);
    EXPECT_EQ(got, c.keys) << static_cast<int>(c.charset) << (c.meta ? " meta " : " ") << c.bytes;
  }
}

}  // namespace
}  // namespace zpa::terminal

namespace zpa::terminal {
namespace {

// Like drain, but through nextInput, so pastes and refused characters are kept in their order
// among the keys.
std::vector<ParsedInput> inputs(KeyParser& parser) {
  std::vector<ParsedInput> out;
  while (auto input = parser.nextInput()) out.push_back(*input);
  return out;
}

// Between the paste marks no byte is a key: Esc, a function key's sequence
// and control codes go, line ends stay, and what CP437 lacks is its stand-in.
TEST(KeyParser, APasteIsTextAndNoKey) {
  KeyParser parser;
  // Inside the marks the F1 sequence, Esc with its d and code 1 vanish, the tab becomes a blank,
  // and CR LF, CR and LF each become one line end; that leaves "ab c", "EUR" and "z". The literal
  // is split so that the d is not read as part of \x1b.
  parser.feed(
      "x\x1b[200~ab\x1b[11~\x1b"
      "d\x01\tc\r\n€\rz\n\x1b[201~y");
  const auto got = inputs(parser);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].kind, ParsedInput::Kind::KEY);
  EXPECT_EQ(got[0].key, ch('x'));
  EXPECT_EQ(got[1].kind, ParsedInput::Kind::PASTE);
  EXPECT_EQ(got[1].text, "ab c\nEUR\nz\n");
  EXPECT_FALSE(got[1].refused);
  EXPECT_EQ(got[2].key, ch('y'));
}

TEST(KeyParser, APasteWaitsForItsEndMarkHoweverItComes) {
  KeyParser parser;
  parser.feed("\x1b[200~one");
  EXPECT_FALSE(parser.nextInput());
  // Half a paste is no reason for the delay: its text may take any time to arrive, and running the
  // delay would cut it short.
  EXPECT_FALSE(parser.waiting()) << "no Esc delay inside a paste";
  parser.timeout();
  EXPECT_FALSE(parser.nextInput()) << "the delay does not end a paste";
  // The end mark is torn after ESC [ 2. These bytes must be held back and not counted as text,
  // since the next feed completes the mark.
  parser.feed(" two\x1b[2");
  EXPECT_FALSE(parser.nextInput());
  parser.feed("01~\x1b[A");
  const auto got = inputs(parser);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text, "one two");
  EXPECT_EQ(got[1].key, ext(keys::SCAN_UP));
  // The plain next() of the keys passes a paste by.
  parser.feed("\x1b[200~text\x1b[201~q");
  // Code that reads keys alone gets the q; the paste before it is consumed, so its text cannot
  // arrive as typed keys.
  EXPECT_EQ(parser.next(), ch('q'));
}

// The same character shows in two ways. Typed, it comes as an input of kind REFUSED; within a
// paste it is left out of the text, "ab" remains and the paste carries the refused flag.
TEST(KeyParser, ACharacterWithoutStandInIsRefused) {
  KeyParser parser;
  parser.feed(
      "\xe2\x98\x83\x1b[200~a\xe2\x98\x83"
      "b\x1b[201~");
  const auto got = inputs(parser);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, ParsedInput::Kind::REFUSED);
  EXPECT_EQ(got[1].text, "ab");
  EXPECT_TRUE(got[1].refused);
}

TEST(KeyParser, AnEndlessPasteKeepsItsStartOnly) {
  KeyParser parser;
  parser.feed("\x1b[200~");
  // 102400 bytes in a hundred feeds. The text stops at LONGEST_PASTE and is marked refused, but
  // the parser goes on looking for the end mark, so the z after it is a key again.
  for (int i = 0; i < 100; ++i) parser.feed(std::string(1024, 'a'));
  parser.feed("\x1b[201~z");
  const auto got = inputs(parser);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text.size(), LONGEST_PASTE);
  EXPECT_TRUE(got[0].refused);
  EXPECT_EQ(got[1].key, ch('z'));
}

}  // namespace
}  // namespace zpa::terminal
