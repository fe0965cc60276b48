#include "base/process_exit_win32.h"

#include <windows.h>

#include <utility>

namespace sfx {
namespace {
std::function<void(unsigned)> last_words;
}

void SetLastWords(std::function<void(unsigned exit_code)> words) { last_words = std::move(words); }

void SayLastWords(unsigned exit_code) {
  // Taken out first: words that end the process in their turn are not said again.
  const std::function<void(unsigned)> words = std::exchange(last_words, nullptr);
  if (!words) return;
  try {
    words(exit_code);
  } catch (...) {
    // The exit code is what matters now.
  }
}

[[noreturn]] void ExitNow(unsigned exit_code) {
  SayLastWords(exit_code);
  ExitProcess(exit_code);
}

}  // namespace sfx
