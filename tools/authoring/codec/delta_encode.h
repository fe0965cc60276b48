#pragma once
// sfxpack's side of deltas (codec/delta_data.h): makes a file's delta against its old version
// with each method the installer knows, for the manifest's delta items and sfxpack diff.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "authoring/codec/lzma_encode.h"
#include "authoring/codec/output_watch.h"
#include "codec/delta_data.h"

namespace sfx {

struct DeltaMethodName {
  std::string_view Name;  // as the manifest's "method" writes it
  uint8_t Method;
};

inline constexpr std::array<DeltaMethodName, 4> kDeltaMethods = {{{"lzma", kDeltaLzmaAfterOld},
                                                                   {"copy-add", kDeltaCopyAdd},
                                                                   {"lzma-stored", kDeltaLzmaStoredStretches},
                                                                   {"lzma-inflated", kDeltaLzmaInflated}}};
inline constexpr const char* kDeltaMethodList = "lzma, copy-add, lzma-stored or lzma-inflated";

std::string_view DeltaMethodNameOf(uint8_t method);

// sfxpack makes LZMA deltas only while the old and the new file together are at most this
// large, though the installer takes up to kLargestLzmaWindow (deltas made earlier stay
// valid): rebuilding with one takes several times as long as copying the file, and making one
// for a program of 30 MB half a minute. Larger files travel as copy-add deltas.
inline constexpr uint64_t kLargestLzmaDeltaFiles = 32u << 20;

// True when File is a program or library (PE, ELF).
bool IsProgramFile(std::span<const uint8_t> file);

// True when File holds a deflate stream that the delta between inflated forms takes apart
// (codec/inflated_form.h): a gzip file, a zip or Java archive. Such a delta is worth making
// only then; without one it is the LZMA delta of the file in one piece.
bool HoldsDeflateStreams(std::span<const uint8_t> file);

// The literal coder's settings that suit File's kind: programs (PE, ELF) or other data.
LzmaLiterals LiteralsFor(std::span<const uint8_t> file);

// The delta from Old to New by Method, the method byte first; nothing when the method cannot
// take files of these sizes (LZMA after the old file, with stored stretches or without: the
// two together at most kLargestLzmaDeltaFiles; between inflated forms: the two forms so;
// copy-add: the old file under 2 GB), or once
// Watch (asked about the delta's size so far, the method byte included) stops it.
std::optional<std::vector<uint8_t>> MakeDelta(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                                              uint8_t method, const OutputWatch& watch = {});

// The delta with stored stretches made from Lzma_delta, the files' delta by kDeltaLzmaAfterOld
// (whose coding shows where LZMA spends more than a byte on a byte); otherwise as MakeDelta.
std::optional<std::vector<uint8_t>> StoredStretchDeltaFrom(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                                                           std::span<const uint8_t> lzma_delta,
                                                           const OutputWatch& watch = {});

// The smallest delta that any method makes (Only: just that one), of the methods diff tries: for
// a new file that holds deflate streams, the one between inflated forms in place of the LZMA
// deltas of its bytes; nothing when none can take the files.
std::optional<std::vector<uint8_t>> SmallestDelta(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                                                  std::optional<uint8_t> only = std::nullopt);

}  // namespace sfx
