#pragma once
// A stop in the middle of an all-or-nothing run's commit, for the tests that show that no kill
// can leave a mix of versions: with SFXPATCH_STOP_AFTER_MOVES=N in its environment the
// installer ends at once (exit code 99, as a kill would) right after the Nth move. Whoever sets
// a process's environment can end it anyway; the next run settles what it left.
#include <functional>

namespace sfx {

// Empty without the variable.
std::function<void()> CommitStopFromEnvironment();

}  // namespace sfx
