#pragma once
// What sfxpack asks of the system it runs on.
#include <cstdio>
#include <filesystem>

namespace sfx {

// The full path of the running program.
std::filesystem::path RunningProgramPath();
// True when Stream is an interactive terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);

}  // namespace sfx
