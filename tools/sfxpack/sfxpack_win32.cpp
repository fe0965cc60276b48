// sfxpack: builds installers.
//   sfxpack embed STUB PACKAGE OUT   copy STUB to OUT and write PACKAGE into it as RCDATA "LR4"
//   sfxpack demo OUT                 write the demo package to OUT
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/demo_package.h"
#include "authoring/embed_win32.h"
#include "base/error.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: sfxpack embed STUB PACKAGE OUT\n"
               "       sfxpack demo OUT\n");
  return 2;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw sfx::Error("Cannot read \"" + path + "\"");
  std::vector<uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw sfx::Error("Cannot read \"" + path + "\"");
  return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw sfx::Error("Cannot write \"" + path + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 4 && args[0] == "embed") {
      sfx::EmbedPackage(args[1], ReadWholeFile(args[2]), args[3]);
      return 0;
    }
    if (args.size() == 2 && args[0] == "demo") {
      WriteWholeFile(args[1], sfx::DemoPackage());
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
