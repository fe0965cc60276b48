#pragma once
// What sfxpack asks of the system it runs on.
#include <cstdio>
#include <filesystem>

namespace sfx {

// The full path of the running program.
std::filesystem::path RunningProgramPath();
// True when Stream is an interactive terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);

// While it lives, a console shows the UTF-8 that sfxpack writes as such; the console's own code
// page comes back after, for the programs that share it.
class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  [[maybe_unused]] unsigned previous_ = 0;  // the console's own code page (Windows only)
};

}  // namespace sfx
