// sfxpack: makes update installers. `sfxpack --help` lists the commands; docs/manifest.md
// describes the manifest that `sfxpack build` reads.
#include <cstdio>
#include <iostream>

#include "platform.h"
#include "sfxpack_commands.h"

int main(int argc, char** argv) {
  // Arguments come in the program's code page, UTF-8 (on Windows, by its manifest).
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const sfx::Utf8Console console;
  sfx::SfxpackHost host;
  host.ProgramPath = sfx::RunningProgramPath();
  if (sfx::IsTerminal(stderr)) host.ProgressTerminal = stderr;
  return sfx::RunSfxpack(arguments, std::cout, std::cerr, host);
}
