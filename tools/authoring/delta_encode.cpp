/*
 * Makes a file's delta from its old version by one method of kDeltaMethods, with the method byte
 * placed before the body, and picks the smallest delta over all methods. For the LZMA delta, the
 * literal settings depend on whether the new file is a PE or ELF program.
 */
#include "authoring/delta_encode.h"

#include <algorithm>
#include <iterator>

#include "authoring/copy_add_delta_encoder.h"
#include "authoring/lzma_encode.h"
#include "authoring/package_listing.h"
#include "engine/lzma_data.h"

namespace sfx {
namespace {

// Context from the position suits program code, the previous byte alone other files (text,
// tables, archives); measured on real versions of Debian's packages.
constexpr LzmaLiterals kProgramLiterals{.ContextBits = 1, .PositionBits = 2, .StatePositionBits = 2};
constexpr LzmaLiterals kOtherLiterals{.ContextBits = 3, .PositionBits = 0, .StatePositionBits = 0};

bool IsProgram(std::span<const uint8_t> file) {
  constexpr uint8_t kElf[] = {0x7F, 'E', 'L', 'F'};
  // An ELF file begins with the four bytes 0x7F 'E' 'L' 'F'.
  return IsPeFile(file) || (file.size() >= 4 && std::equal(std::begin(kElf), std::end(kElf), file.begin()));
}

LzmaLiterals LiteralsFor(std::span<const uint8_t> file) { return IsProgram(file) ? kProgramLiterals : kOtherLiterals; }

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
      // Inputs over a method's size limit give no delta rather than an error.
      if (uint64_t{old.size()} + fresh.size() > kLargestLzmaDeltaFiles) return std::nullopt;
      body = EncodeLzmaAfter(old, fresh, LiteralsFor(fresh), body_watch);
      break;
    case kDeltaCopyAdd:
      if (old.size() > kLargestSuffixSorted) return std::nullopt;
      body = MakeCopyAddDelta(old, fresh, body_watch);
      break;
    default:
      return std::nullopt;
  }
  // An empty result from the encoder, such as one its watch stopped, gives no delta.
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
    // Strict less-than keeps the earlier method when two deltas are equal. Each method is made in
    // full, with no watch.
    if (delta && (!smallest || delta->size() < smallest->size())) smallest = std::move(delta);
  }
  return smallest;
}

}  // namespace sfx
