#pragma once
// An installer that sfxpack wrote, loaded as the installer loads its package.
#include <cstdint>
#include <string>
#include <vector>

#include "authoring/package/package_listing.h"
#include "authoring/platform/file_io.h"
#include "base/byte_reader.h"
#include "package/update_file.h"

namespace sfx {

// An installer's update description, kept with the installer's bytes, which its items' data
// views.
struct LoadedInstaller {
  std::vector<uint8_t> Bytes;
  TUpdateFile Update;
};

inline LoadedInstaller LoadInstaller(const std::string& path) {
  LoadedInstaller loaded{ReadWholeFile(path), {}};
  ByteReader stream(PackageIn(loaded.Bytes));
  loaded.Update.LoadFromStream(stream);
  return loaded;
}

}  // namespace sfx
