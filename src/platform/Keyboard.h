#pragma once
// The PC's keyboard as the program reads it: keys and pastes from the front end.

#include <optional>

#include "platform/Host.h"
#include "platform/Key.h"

namespace zpa {

class Keyboard {
 public:
  explicit Keyboard(Host& host) : host_(host) {}
  // Waits for the next key (the host draws the screen first).
  Key wait() { return host_.waitKey(); }
  // Waits for the next key or paste (see Host::waitInput).
  Input waitInput() { return host_.waitInput(); }
  // A key typed ahead, or nothing.
  std::optional<Key> poll() { return host_.pollKey(); }
  // A key typed ahead, or nothing, for a loop that only waits (see Host::pollKeyIdle).
  std::optional<Key> pollIdle() { return host_.pollKeyIdle(); }
  // Discards every key typed ahead.
  void flush() {
    while (host_.pollKey()) {
    }
  }

 private:
  Host& host_;
};

}  // namespace zpa
