#pragma once
// Terminal input bytes to DOS keys. A terminal sends a key as one byte, a
// UTF-8 character, or an escape sequence; the sequences come from the
// terminal's terminfo entry where it names them, and otherwise from the
// xterm conventions (CSI and SS3 with a modifier parameter), which many
// entries leave out (tmux passes Ctrl+F3 on as "ESC [ 1 ; 5 R" even when
// TERM says screen).
//
// Bytes go in with feed(); keys come out of next(). A lone Esc cannot be told
// from the start of a sequence until the terminal has been quiet for a moment:
// the caller waits for that delay while waiting() is true and then calls
// timeout(), which decides on what is buffered.
//
// A character code page 437 lacks comes out as the keys of its stand-in
// (platform/StandIn.h), or as a refusal when it has none. Text between the
// bracketed-paste marks (ESC [ 200 ~ and ESC [ 201 ~) is one paste
// (PasteGathering.h): no byte of it is a key.

#include <bitset>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/Charset.h"
#include "host/terminal/PasteGathering.h"
#include "platform/Key.h"

namespace zpa::terminal {

// One thing the terminal sent.
struct ParsedInput {
  enum class Kind { KEY, PASTE, REFUSED };
  Kind kind = Kind::KEY;
  Key key{};
  // PASTE: the text in CP437, byte 10 ending a line; tabs and the other
  // spaces are blanks, control codes dropped. refused tells that a character
  // without a stand-in was left out.
  std::string text;
  bool refused = false;
};

class KeyParser {
 public:
  // Bytes from 0x80 up are characters of charset. Where it leaves them free
  // (a byte that is no UTF-8, or any such byte in ASCII), they are Meta with
  // the key in the low seven bits when metaSetsEighthBit, and dropped
  // otherwise. UTF-8 is read in ASCII too: a terminal set to UTF-8 under a
  // plain locale sends nothing else in those bytes. Default: UTF-8, Meta on.
  void setCharset(Charset charset, bool metaSetsEighthBit);
  // A sequence the terminal's own description names; it wins over the
  // built-in decoding. Sequences shorter than two bytes are ignored.
  void addSequence(std::string_view bytes, Key key);

  void feed(std::string_view bytes);
  // The next key, paste or refusal, or nothing while the buffer is empty or
  // holds the start of a sequence that may still go on (or a paste not ended).
  std::optional<ParsedInput> nextInput();
  // The next key; pastes and refusals on the way are dropped.
  std::optional<Key> next();
  // Bytes are buffered that need more input (or the end of the Esc delay).
  // Inside a paste the end mark is waited for however long it takes.
  bool waiting() const { return !buffer_.empty() && !paste_.open(); }
  // The terminal stayed quiet: a lone Esc is the Esc key, ESC + byte is Alt
  // where that makes a key, an unfinished sequence is dropped.
  void timeout();

 private:
  enum class Step { KEY, TEXT, REFUSED, NOTHING, MORE };
  struct Decoded {
    Step step = Step::NOTHING;
    std::size_t length = 0;  // bytes consumed
    Key key{};
    std::string text;  // TEXT: the stand-in's characters, each a key
  };
  Decoded decode(std::string_view bytes, bool final) const;
  Decoded decodeEscape(std::string_view bytes, bool final) const;
  Decoded decodeHigh(std::string_view bytes, bool final) const;
  std::optional<Decoded> matchSequence(std::string_view bytes, bool final) const;
  Decoded decodeCharacter(char32_t c, std::size_t length) const;
  void drain(bool final);

  struct Sequence {
    std::string bytes;
    Key key;
  };
  std::vector<Sequence> sequences_;
  // The first bytes of those sequences: a plain letter is looked up in none.
  std::bitset<256> sequenceStarts_;
  Charset charset_ = Charset::UTF8;
  bool metaBit_ = true;
  std::string buffer_;
  PasteGathering paste_;
  std::deque<ParsedInput> ready_;
};

}  // namespace zpa::terminal
