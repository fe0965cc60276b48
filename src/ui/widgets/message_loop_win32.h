#pragma once
// The message loops of the pages. Both handle keyboard navigation between a page's controls
// (Tab, Space on a focused button) and raise a failure that a window procedure kept.
#include <functional>

namespace sfx {

// Handles every message that is waiting for this thread, as a modal loop would, and returns
// when none is left.
void HandleWaitingMessages();

// Waits for and handles messages until Done is true (it is asked before each wait). A quit
// request ends it too and stays posted for the loop outside.
void RunMessagesUntil(const std::function<bool()>& done);

}  // namespace sfx
