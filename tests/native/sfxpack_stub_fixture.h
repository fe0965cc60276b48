#pragma once
// A stand-in for the installer stub in sfxpack's native tests: the small MinGW-linked PE
// with the stub's mark among its resources, as the real sfxpatch.exe carries it.
#include <cstdint>
#include <iterator>
#include <vector>

#include "authoring/installer_stub.h"
#include "authoring/pe_embed.h"
#include "data/tiny_pe.inc"

namespace sfx {

inline std::vector<uint8_t> TestStub() {
  const std::span<const uint8_t> tiny(kTinyPe);
  ResourceList resources = ReadResources(PeImage(tiny));
  static const std::vector<uint8_t> mark(kStubMarkText.begin(), kStubMarkText.end());
  PutResource(resources, {.Type = ResourceId::Numbered(kRtRcData), .Name = ResourceId::Named(kStubMarkName), .Data = mark});
  return PeWithResources(tiny, resources);
}

}  // namespace sfx
