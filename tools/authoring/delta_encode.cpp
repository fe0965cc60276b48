#include "authoring/delta_encode.h"

#include "authoring/copy_add_delta_encoder.h"
#include "authoring/lzma_encode.h"
#include "engine/lzma_data.h"

namespace sfx {
namespace {

constexpr LzmaLiterals kProgramLiterals{.ContextBits = 1, .PositionBits = 2, .StatePositionBits = 2};

}  // namespace

std::string_view DeltaMethodNameOf(uint8_t method) {
  for (const DeltaMethodName& known : kDeltaMethods) {
    if (known.Method == method) return known.Name;
  }
  return {};
}

std::optional<std::vector<uint8_t>> MakeDelta(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                                              uint8_t method, const OutputWatch& watch) {
  // The method byte comes before the body.
  const OutputWatch body_watch =
      watch ? OutputWatch([&watch](uint64_t size_so_far) { return watch(1 + size_so_far); }) : OutputWatch();
  std::optional<std::vector<uint8_t>> body;
  switch (method) {
    case kDeltaLzmaAfterOld:
      if (uint64_t{old.size()} + fresh.size() > kLargestLzmaDeltaFiles) return std::nullopt;
      // Context from the position suits program code; measured on real versions of programs.
      body = EncodeLzmaAfter(old, fresh, kProgramLiterals, body_watch);
      break;
    case kDeltaCopyAdd:
      if (old.size() > kLargestSuffixSorted) return std::nullopt;
      body = MakeCopyAddDelta(old, fresh, body_watch);
      break;
    default:
      return std::nullopt;
  }
  if (!body) return std::nullopt;
  body->insert(body->begin(), method);
  return body;
}

std::optional<std::vector<uint8_t>> SmallestDelta(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                                                  std::optional<uint8_t> only) {
  std::optional<std::vector<uint8_t>> smallest;
  for (const DeltaMethodName& known : kDeltaMethods) {
    if (only && *only != known.Method) continue;
    std::optional<std::vector<uint8_t>> delta = MakeDelta(old, fresh, known.Method);
    if (delta && (!smallest || delta->size() < smallest->size())) smallest = std::move(delta);
  }
  return smallest;
}

}  // namespace sfx
