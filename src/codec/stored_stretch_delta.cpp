#include "codec/stored_stretch_delta.h"

#include <algorithm>
#include <vector>

#include "base/error.h"
#include "codec/damaged_data.h"
#include "codec/lzma_data.h"

namespace sfx {
namespace {

struct Stretch {
  uint64_t Gap = 0;
  uint64_t Length = 0;
};

// The next number of the table; one that runs past the body or past 64 bits is damage.
uint64_t ReadNumber(std::span<const uint8_t>& bytes) {
  uint64_t value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (bytes.empty()) ThrowDamagedData();
    const uint8_t byte = bytes.front();
    bytes = bytes.subspan(1);
    value |= uint64_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0) {
      if (shift == 63 && byte > 1) ThrowDamagedData();
      return value;
    }
  }
  ThrowDamagedData();
}

// Hands the LZMA-coded bytes on with each stretch put in at its place.
class StretchWeaver {
 public:
  StretchWeaver(const std::vector<Stretch>& stretches, std::span<const uint8_t> stored,
                const std::function<void(std::span<const uint8_t>)>& sink)
      : stretches_(stretches), stored_(stored), sink_(sink) {
    NextGap();
  }

  void Coded(std::span<const uint8_t> piece) {
    while (!piece.empty()) {
      PutDueStretches();
      const std::size_t take = static_cast<std::size_t>(std::min<uint64_t>(gap_, piece.size()));
      sink_(piece.first(take));
      piece = piece.subspan(take);
      gap_ -= take;
    }
  }

  // After the last coded byte: the stretches that end the file.
  void Finish() {
    PutDueStretches();
    if (next_ != stretches_.size()) ThrowDamagedData();
  }

 private:
  // The coded bytes before the next stretch; past the last one, no end.
  void NextGap() { gap_ = next_ < stretches_.size() ? stretches_[next_].Gap : UINT64_MAX; }

  void PutDueStretches() {
    while (gap_ == 0) {
      const std::size_t length = static_cast<std::size_t>(stretches_[next_].Length);
      sink_(stored_.first(length));
      stored_ = stored_.subspan(length);
      ++next_;
      NextGap();
    }
  }

  const std::vector<Stretch>& stretches_;
  std::span<const uint8_t> stored_;
  const std::function<void(std::span<const uint8_t>)>& sink_;
  std::size_t next_ = 0;
  uint64_t gap_ = 0;
};

}  // namespace

void ApplyStoredStretchDelta(std::span<const uint8_t> old, std::span<const uint8_t> body, uint64_t new_size,
                             const std::function<void(std::span<const uint8_t>)>& sink) {
  std::span<const uint8_t> rest = body;
  const uint64_t count = ReadNumber(rest);
  // Every stretch takes two bytes of the table at least: a count beyond that is damage, found
  // before anything is allocated.
  if (count > rest.size() / 2) ThrowDamagedData();
  std::vector<Stretch> stretches;
  OutOfMemoryAsError([&] { stretches.resize(static_cast<std::size_t>(count)); });
  uint64_t stored_size = 0;
  uint64_t gaps = 0;
  for (Stretch& stretch : stretches) {
    stretch.Gap = ReadNumber(rest);
    stretch.Length = ReadNumber(rest);
    // Each sum stays within the new file, so none can wrap.
    if (stretch.Length == 0 || stretch.Length > new_size - stored_size) ThrowDamagedData();
    stored_size += stretch.Length;
    if (stretch.Gap > new_size - gaps) ThrowDamagedData();
    gaps += stretch.Gap;
  }
  const uint64_t coded_size = new_size - stored_size;
  if (gaps > coded_size || stored_size > rest.size()) ThrowDamagedData();
  const std::span<const uint8_t> stored = rest.first(static_cast<std::size_t>(stored_size));
  StretchWeaver weaver(stretches, stored, sink);
  DecodeLzmaDataTo(rest.subspan(stored.size()), static_cast<std::size_t>(coded_size),
                   [&](std::span<const uint8_t> piece) { weaver.Coded(piece); }, old);
  weaver.Finish();
}

}  // namespace sfx
