#pragma once
// sfxpack's commands behind its command line, callable in process: the program's main only
// supplies the arguments, the streams and where it runs.
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace sfx {

struct SfxpackHost {
  // The running sfxpack: the default stub is the sfxpatch.exe beside it.
  std::filesystem::path ProgramPath;
  // Where progress is shown; none (the output is not a terminal) keeps it quiet.
  std::FILE* ProgressTerminal = nullptr;
};

// Runs one command line (without the program name). Results go to Out; usage errors and
// failures, one line each, to Err. Returns the exit code: 0 done (--help and --version too),
// 1 failed, 2 for a command line that is wrong (sfxpack_usage.h).
int RunSfxpack(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, const SfxpackHost& host);

}  // namespace sfx
