#pragma once
// What sfxpack asks of the system it runs on.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <streambuf>

namespace sfx {

// The full path of the running program.
std::filesystem::path RunningProgramPath();
// True when Stream is an interactive terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);

// While it lives, the UTF-8 that sfxpack writes to std::cout and std::cerr shows as the letters
// it stands for. A terminal here takes the bytes as they are. On Windows a console is handed the
// text as UTF-16, which it shows whatever its code page and whatever the C library would make of
// the bytes on their way; a file or a pipe gets the UTF-8 bytes.
class Utf8Console {
 public:
  Utf8Console();
  ~Utf8Console();
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;

 private:
  // Windows only: the buffers that write to a console, and those they stand in for.
  std::unique_ptr<std::streambuf> out_;
  std::unique_ptr<std::streambuf> err_;
  [[maybe_unused]] std::streambuf* previous_out_ = nullptr;
  [[maybe_unused]] std::streambuf* previous_err_ = nullptr;
};

}  // namespace sfx
