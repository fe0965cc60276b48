#pragma once
// The message loops of the pages. Both handle keyboard navigation between a page's controls
// (Tab, Space on a focused button) and raise a failure that a window procedure kept.

#include "base/function_ref.h"

namespace sfx {

// Handles every message that is waiting for this thread, as a modal loop would, and returns
// when none is left.
void HandleWaitingMessages();

// Waits for and handles messages until Done is true (it is asked before each wait). A quit
// request ends it too and stays posted for the loop outside.
void RunMessagesUntil(FunctionRef<bool()> done);

}  // namespace sfx
