#pragma once
// Runs independent pieces of work side by side where the platform gives threads cheaply (as
// many at once as the machine has processors), one after another elsewhere.
#include <functional>
#include <vector>

namespace sfx {

// Runs every piece and returns once all have ended. When pieces fail, the first failure (in the
// order given) is raised again once all have ended.
void RunSideBySide(const std::vector<std::function<void()>>& work);

}  // namespace sfx
