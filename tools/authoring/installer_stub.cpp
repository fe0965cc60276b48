/*
 * Decides whether a file is an installer stub: a PE image with an RCDATA resource named by the
 * stub mark, whose data begins with the mark text.
 */
#include "authoring/installer_stub.h"

#include <algorithm>
#include <exception>

#include "authoring/package_listing.h"
#include "authoring/pe_resources.h"

namespace sfx {

bool IsInstallerStub(std::span<const uint8_t> file) {
  if (!IsPeFile(file)) return false;
  // Any exception while parsing the resources counts as "not a stub" instead of propagating.
  try {
    const ResourceList resources = ReadResources(PeImage(file));
    const ResourceId type = ResourceId::Numbered(kRtRcData);
    const ResourceId name = ResourceId::Named(kStubMarkName);
    return std::any_of(resources.begin(), resources.end(), [&](const ResourceEntry& entry) {
      return entry.Type == type && entry.Name == name && entry.Data.size() >= kStubMarkText.size() &&
             std::equal(kStubMarkText.begin(), kStubMarkText.end(), entry.Data.begin());
    });
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace sfx
