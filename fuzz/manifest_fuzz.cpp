// Manifest text from anywhere: the reader must give a manifest or fail with its one-line
// message, never crash or read past the text.
#include <cstdint>
#include <string_view>

#include "authoring/manifest/manifest.h"
#include "base/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  try {
    sfx::ParseManifest(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  } catch (const sfx::Error&) {
  }
  return 0;
}
