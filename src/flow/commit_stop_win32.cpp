/*
 * Turns the variable's count into a counter, called after each move, that ends the process with
 * exit code 99 on the Nth call; otherwise returns an empty function.
 */
#include "flow/commit_stop_win32.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <iterator>

namespace sfx {

std::function<void()> CommitStopFromEnvironment() {
  wchar_t value[16];
  const DWORD length = GetEnvironmentVariableW(L"SFXPATCH_STOP_AFTER_MOVES", value, std::size(value));
  // Absent, or 16 characters or more so that it does not fit: no stop.
  if (length == 0 || length >= std::size(value)) return {};
  const long stop_after = std::wcstol(value, nullptr, 10);
  if (stop_after <= 0) return {};
  return [stop_after, moves = 0L]() mutable {
    if (++moves == stop_after) TerminateProcess(GetCurrentProcess(), 99);
  };
}

}  // namespace sfx
