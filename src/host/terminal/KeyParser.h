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

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/Charset.h"
#include "platform/Key.h"

namespace zpa::terminal {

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
  // The next key, or nothing while the buffer is empty or holds the start of
  // a sequence that may still go on.
  std::optional<Key> next();
  // Bytes are buffered that need more input (or the end of the Esc delay).
  bool waiting() const { return !buffer_.empty(); }
  // The terminal stayed quiet: a lone Esc is the Esc key, ESC + byte is Alt
  // where that makes a key, an unfinished sequence is dropped.
  void timeout();

 private:
  enum class Step { KEY, NOTHING, MORE };
  struct Decoded {
    Step step = Step::NOTHING;
    std::size_t length = 0;  // bytes consumed
    Key key{};
  };
  Decoded decode(std::string_view bytes, bool final) const;
  Decoded decodeEscape(std::string_view bytes, bool final) const;
  Decoded decodeHigh(std::string_view bytes, bool final) const;
  std::optional<Decoded> matchSequence(std::string_view bytes, bool final) const;
  void drain(bool final);

  struct Sequence {
    std::string bytes;
    Key key;
  };
  std::vector<Sequence> sequences_;
  Charset charset_ = Charset::UTF8;
  bool metaBit_ = true;
  std::string buffer_;
  std::deque<Key> ready_;
};

}  // namespace zpa::terminal
