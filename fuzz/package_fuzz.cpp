// Fuzzes the package loader: the container and the update description over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <new>

#include "base/error.h"
#include "package/lame_ini.h"
#include "package/update_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::span<const uint8_t> bytes(data, size);
  try {
    // A package may ask for up to 2^31 default items; that is a memory limit, not a fault.
    sfx::TLameIni ini;
    sfx::ByteReader probe(bytes);
    ini.LoadFromStream(probe);
    if (ini.ReadInteger("_Initialize_", "FileCount", 0) > 10000) return 0;

    sfx::TUpdateFile update;
    sfx::ByteReader stream(bytes);
    update.LoadFromStream(stream);
  } catch (const sfx::Error&) {
  }
  return 0;
}
