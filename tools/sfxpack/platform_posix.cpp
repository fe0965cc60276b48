#include "platform.h"

#include <malloc.h>
#include <unistd.h>

namespace sfx {

std::filesystem::path RunningProgramPath() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path("sfxpack") : path;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

// diff holds a file's versions, its forms and a block's window one after another, megabytes
// each: glibc raises its threshold for mapping a buffer of its own to the largest one freed,
// and keeps those below it, which took diff's peak memory a third above what it held at once
// (bench/delta_bench). A fixed threshold keeps it where it is.
void ReturnLargeBuffers() { mallopt(M_MMAP_THRESHOLD, 1 << 20); }

// A terminal here takes the bytes as they are.
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace sfx
