// sfxembed: builds an installer on the build host, without the system's resource update API.
//   sfxembed STUB PACKAGE OUT   write STUB to OUT with PACKAGE as its RCDATA resource "LR4"
// The package is read once into memory and streamed into the output; the output is written
// beside OUT and renamed into place, so that a failure never leaves a half-written installer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "authoring/file_io.h"
#include "authoring/pe_embed.h"
#include "base/error.h"

namespace {

void Embed(const std::string& stub_path, const std::string& package_path, const std::string& out_path) {
  const std::vector<uint8_t> stub = sfx::ReadWholeFile(stub_path);
  const std::vector<uint8_t> package = sfx::ReadWholeFile(package_path);
  const std::string partial = out_path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) throw sfx::Error("Cannot create \"" + partial + "\"");
    try {
      sfx::WriteInstaller(stub, package, [&out](std::span<const uint8_t> bytes) {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      });
    } catch (...) {
      out.close();
      std::filesystem::remove(partial);
      throw;
    }
    out.close();
    if (!out) {
      std::filesystem::remove(partial);
      throw sfx::Error("Cannot write \"" + partial + "\"");
    }
  }
  std::filesystem::permissions(partial, std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                            std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  std::filesystem::rename(partial, out_path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sfxembed STUB PACKAGE OUT\n");
    return 2;
  }
  try {
    Embed(argv[1], argv[2], argv[3]);
    return 0;
  } catch (const sfx::Error& failure) {
    std::fprintf(stderr, "sfxembed: %s\n", failure.what());
  } catch (const std::filesystem::filesystem_error& failure) {
    std::fprintf(stderr, "sfxembed: %s\n", failure.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "sfxembed: out of memory\n");
  }
  return 1;
}
