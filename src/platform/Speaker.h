#pragma once
// The PC's speaker: the bell and the tones of the program, sounded by the front end.

#include "platform/Host.h"

namespace zpa {

class Speaker {
 public:
  explicit Speaker(Host& host) : host_(host) {}
  void beep() { host_.beep(); }
  // ticks of the PC's timer, 18.2 a second
  void tone(int hz, int ticks) { host_.tone(hz, ticks); }

 private:
  Host& host_;
};

}  // namespace zpa
