#pragma once
// The ways out of the process that do not return through the entry: a page left, the run
// quit, a start that cannot go on. They end the process at once (nothing is unwound), yet an
// administrator's log file must still be closed with the exit code that the process ends with.
#include <functional>

namespace sfx {

// What is done first whenever the process ends through ExitNow, with the exit code: the entry
// sets the log file's closing lines. Empty: nothing.
void SetLastWords(std::function<void(unsigned exit_code)> last_words);

// Says the last words with Exit_code, once: the normal end, which returns through the entry,
// says them too.
void SayLastWords(unsigned exit_code);

// Says the last words, then ends the process with Exit_code.
[[noreturn]] void ExitNow(unsigned exit_code);

}  // namespace sfx
