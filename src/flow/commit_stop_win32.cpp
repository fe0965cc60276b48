#include "flow/commit_stop_win32.h"

#include <windows.h>

#include <cstdlib>

namespace sfx {

std::function<void()> CommitStopFromEnvironment() {
  char value[16];
  const DWORD length = GetEnvironmentVariableA("SFXPATCH_STOP_AFTER_MOVES", value, sizeof(value));
  if (length == 0 || length >= sizeof(value)) return {};
  const long stop_after = std::strtol(value, nullptr, 10);
  if (stop_after <= 0) return {};
  return [stop_after, moves = 0L]() mutable {
    if (++moves == stop_after) TerminateProcess(GetCurrentProcess(), 99);
  };
}

}  // namespace sfx
