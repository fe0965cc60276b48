/*
 * Windows forms of the program path, the terminal test and the console code page switch.
 */
#include "platform.h"

#include <windows.h>
#include <io.h>

#include <string>

namespace sfx {

std::filesystem::path RunningProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A length equal to the buffer's size means the path was cut short, so the buffer doubles
    // until the path fits.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: try a larger buffer
  }
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

Utf8Console::Utf8Console() : previous_(GetConsoleOutputCP()) {
  // A code page of 0, or one already UTF-8, is left alone, and the destructor then restores
  // nothing.
  if (previous_ != 0 && previous_ != CP_UTF8) SetConsoleOutputCP(CP_UTF8);
}

Utf8Console::~Utf8Console() {
  if (previous_ != 0 && previous_ != CP_UTF8) SetConsoleOutputCP(previous_);
}

}  // namespace sfx
