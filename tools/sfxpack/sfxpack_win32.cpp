// sfxpack: builds installers.
//   sfxpack embed STUB PACKAGE OUT   copy STUB to OUT and write PACKAGE into it as RCDATA "LR4"
//   sfxpack demo OUT                 write the demo package to OUT
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "authoring/demo_package.h"
#include "authoring/file_io.h"
#include "authoring/embed_win32.h"
#include "base/error.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: sfxpack embed STUB PACKAGE OUT\n"
               "       sfxpack demo OUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 4 && args[0] == "embed") {
      sfx::EmbedPackage(args[1], sfx::ReadWholeFile(args[2]), args[3]);
      return 0;
    }
    if (args.size() == 2 && args[0] == "demo") {
      sfx::WriteWholeFile(args[1], sfx::DemoPackage());
      return 0;
    }
    return Usage();
  } catch (const sfx::Error& failure) {
    std::fprintf(stderr, "sfxpack: %s\n", failure.what());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "sfxpack: out of memory\n");
    return 1;
  }
}
