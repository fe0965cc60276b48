// Files given to `sfxpack inspect`, from anywhere: an installer's PE resources or a bare
// package. The listing must come out, or the installer's own message, and nothing else.
#include <cstdint>
#include <span>

#include "authoring/package/package_listing.h"
#include "base/error.h"
#include "package/lame_ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  try {
    const std::span<const uint8_t> package = sfx::PackageIn(std::span<const uint8_t>(data, size));
    // A package may ask for up to 2^31 default items; listing them is a matter of time and
    // memory, not a fault.
    sfx::TLameIni ini;
    sfx::ByteReader probe(package);
    ini.LoadFromStream(probe);
    if (ini.ReadInteger("_Initialize_", "FileCount", 0) > 10000) return 0;
    sfx::ListPackage(package);
  } catch (const sfx::Error&) {
  }
  return 0;
}
