#include "platform.h"

#include <unistd.h>

namespace sfx {

std::filesystem::path RunningProgramPath() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path("sfxpack") : path;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

// A terminal here takes the bytes as they are.
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace sfx
