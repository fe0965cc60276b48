// Resource patch data from anywhere: the parser must fail cleanly or give entries that name a
// resource and whose data lies inside the input.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/error.h"
#include "codec/resource_patch_data.h"

namespace {

bool Names(const sfx::ResourceKey& key) {
  return key.IsText() ? key.Text.find('\0') == std::string::npos : key.Id != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  try {
    for (const auto& entry : sfx::ParseResourcePatch(std::span<const uint8_t>(data, size))) {
      if (!Names(entry.Type) || !Names(entry.Name)) std::abort();
      const auto& bytes = entry.ResourceData;
      if (!bytes.empty() && (bytes.data() < data || bytes.data() + bytes.size() > data + size)) std::abort();
    }
  } catch (const sfx::Error&) {
  }
  return 0;
}
