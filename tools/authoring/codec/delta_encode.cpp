#include "authoring/codec/delta_encode.h"

#include <algorithm>
#include <iterator>

#include "authoring/codec/copy_add_delta_encoder.h"
#include "authoring/codec/lzma_bit_costs.h"
#include "authoring/codec/lzma_encode.h"
#include "authoring/codec/stored_stretches.h"
#include "authoring/pe/pe_image.h"
#include "base/append_bytes.h"
#include "codec/inflated_form.h"
#include "codec/lzma_data.h"
#include "codec/seven_bit_numbers.h"

namespace sfx {
namespace {

// Context from the position suits program code, the previous byte alone other files (text,
// tables, archives); measured on real versions of Debian's packages.
constexpr LzmaLiterals kProgramLiterals{.ContextBits = 1, .PositionBits = 2, .StatePositionBits = 2};
constexpr LzmaLiterals kOtherLiterals{.ContextBits = 3, .PositionBits = 0, .StatePositionBits = 0};

// The method byte comes before the body.
OutputWatch BodyWatch(const OutputWatch& watch) {
  return watch ? OutputWatch([&watch](uint64_t size_so_far) { return watch(1 + size_so_far); }) : OutputWatch();
}

bool FitsLzmaDelta(std::span<const uint8_t> old, std::span<const uint8_t> fresh) {
  return uint64_t{old.size()} + fresh.size() <= kLargestLzmaDeltaFiles;
}

// Method 5's body: the two files' inflated forms, and the LZMA delta between them.
std::optional<std::vector<uint8_t>> InflatedDeltaBody(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                                                      const OutputWatch& body_watch) {
  std::optional<InflatedForm> new_form = InflateStreams(fresh, kLargestLzmaDeltaFiles);
  if (!new_form) return std::nullopt;
  {
    // The form is made so that the file comes back from it; a stream that would not stays as
    // it is. This proves it for the whole file before a customer relies on it.
    std::vector<uint8_t> rebuilt;
    rebuilt.reserve(fresh.size());
    DeflateStreamsAgain(new_form->Bytes, [&](std::span<const uint8_t> piece) { AppendBytes(rebuilt, piece); });
    if (!std::equal(rebuilt.begin(), rebuilt.end(), fresh.begin(), fresh.end())) return std::nullopt;
  }
  std::optional<InflatedForm> old_form = InflateStreams(old, kLargestLzmaDeltaFiles - new_form->Bytes.size());
  if (!old_form) return std::nullopt;

  std::vector<uint8_t> body;
  PutNumber(body, old_form->Bytes.size());
  PutNumber(body, new_form->Bytes.size());
  const uint64_t head_size = body.size();
  // The encoder's window, the old form then the new, made in place of the two: a large window is
  // not copied again.
  const std::size_t preset_size = old_form->Bytes.size();
  std::vector<uint8_t> window = std::move(old_form->Bytes);
  AppendBytes(window, new_form->Bytes);
  new_form.reset();
  const std::optional<std::vector<uint8_t>> lzma = EncodeLzmaWindow(
      window, preset_size, kOtherLiterals,
      body_watch ? OutputWatch([&](uint64_t size_so_far) { return body_watch(head_size + size_so_far); }) : OutputWatch());
  if (!lzma) return std::nullopt;
  body.insert(body.end(), lzma->begin(), lzma->end());
  return body;
}

}  // namespace

bool IsProgramFile(std::span<const uint8_t> file) {
  constexpr uint8_t kElf[] = {0x7F, 'E', 'L', 'F'};
  return IsPeFile(file) || (file.size() >= 4 && std::equal(std::begin(kElf), std::end(kElf), file.begin()));
}

bool HoldsDeflateStreams(std::span<const uint8_t> file) {
  const std::optional<InflatedForm> form = InflateStreams(file, kLargestLzmaDeltaFiles);
  return form && form->Streams > 0;
}

LzmaLiterals LiteralsFor(std::span<const uint8_t> file) { return IsProgramFile(file) ? kProgramLiterals : kOtherLiterals; }

std::string_view DeltaMethodNameOf(uint8_t method) {
  for (const DeltaMethodName& known : kDeltaMethods) {
    if (known.Method == method) return known.Name;
  }
  return {};
}

std::optional<std::vector<uint8_t>> MakeDelta(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                                              uint8_t method, const OutputWatch& watch) {
  const OutputWatch body_watch = BodyWatch(watch);
  std::optional<std::vector<uint8_t>> body;
  switch (method) {
    case kDeltaLzmaAfterOld:
      if (!FitsLzmaDelta(old, fresh)) return std::nullopt;
      body = EncodeLzmaAfter(old, fresh, LiteralsFor(fresh), body_watch);
      break;
    case kDeltaLzmaStoredStretches:
      if (!FitsLzmaDelta(old, fresh)) return std::nullopt;
      return StoredStretchDeltaFrom(old, fresh, *MakeDelta(old, fresh, kDeltaLzmaAfterOld), watch);
    case kDeltaLzmaInflated:
      body = InflatedDeltaBody(old, fresh, body_watch);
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

std::optional<std::vector<uint8_t>> StoredStretchDeltaFrom(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                                                           std::span<const uint8_t> lzma_delta,
                                                           const OutputWatch& watch) {
  const std::span<const uint8_t> lzma_body = lzma_delta.subspan(1);
  const std::vector<StoredStretch> stretches = ChooseStoredStretches(LzmaBitCosts(lzma_body, fresh.size(), old));
  StretchSplit split = SplitAtStretches(fresh, stretches);
  std::vector<uint8_t> body = std::move(split.Head);
  if (stretches.empty()) {
    // Nothing stored: the rest is the whole file, which the LZMA delta codes already.
    body.insert(body.end(), lzma_body.begin(), lzma_body.end());
  } else {
    const uint64_t head_size = body.size();
    const OutputWatch body_watch = BodyWatch(watch);
    const std::optional<std::vector<uint8_t>> rest = EncodeLzmaAfter(
        old, split.Rest, LiteralsFor(fresh),
        body_watch ? OutputWatch([&](uint64_t size_so_far) { return body_watch(head_size + size_so_far); })
                   : OutputWatch());
    if (!rest) return std::nullopt;
    body.insert(body.end(), rest->begin(), rest->end());
  }
  body.insert(body.begin(), kDeltaLzmaStoredStretches);
  return body;
}

std::optional<std::vector<uint8_t>> SmallestDelta(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                                                  std::optional<uint8_t> only) {
  if (only) return MakeDelta(old, fresh, *only);
  std::optional<std::vector<uint8_t>> smallest;
  std::optional<std::vector<uint8_t>> lzma;
  const bool holds_streams = HoldsDeflateStreams(fresh);
  for (const DeltaMethodName& known : kDeltaMethods) {
    // As diff does: the delta between inflated forms in place of the LZMA deltas of a file's
    // compressed bytes, and without deflate streams none, as it is the LZMA delta again.
    const bool of_bytes = known.Method == kDeltaLzmaAfterOld || known.Method == kDeltaLzmaStoredStretches;
    if (holds_streams ? of_bytes : known.Method == kDeltaLzmaInflated) continue;
    // The stored stretches come from the LZMA delta, made first.
    static_assert(kDeltaMethods[0].Method == kDeltaLzmaAfterOld);
    std::optional<std::vector<uint8_t>> delta = known.Method == kDeltaLzmaStoredStretches && lzma
                                                    ? StoredStretchDeltaFrom(old, fresh, *lzma)
                                                    : MakeDelta(old, fresh, known.Method);
    if (known.Method == kDeltaLzmaAfterOld) lzma = delta;
    if (delta && (!smallest || delta->size() < smallest->size())) smallest = std::move(delta);
  }
  return smallest;
}

}  // namespace sfx
