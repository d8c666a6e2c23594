#pragma once
// A question on the message line before the user leaves something: j, n or
// Esc, with no default answer, so that no key pressed once too often decides.

#include <string_view>

#include "base/Configuration.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"

namespace zpa {

enum class LeaveAnswer { YES, NO, STAY };

// Shows the question (CP437) as the free-text message and waits for j or J
// (YES), n or N (NO) or Esc (STAY); other keys beep where messages beep.
// The message line is cleared afterwards and the cursor put back.
LeaveAnswer askBeforeLeaving(Machine& pc, MessageLine& messages, const Configuration& configuration,
                             std::string_view question);

}  // namespace zpa
