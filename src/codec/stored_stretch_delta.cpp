#include "codec/stored_stretch_delta.h"

#include <algorithm>

#include "base/byte_sink.h"
#include "codec/damaged_data.h"
#include "codec/lzma_data.h"
#include "codec/seven_bit_numbers.h"

namespace sfx {
namespace {

struct Stretch {
  uint64_t Gap = 0;
  uint64_t Length = 0;
};

// The table's stretches read one after another from its bytes. The table is read twice, once
// to check it whole and once to put the stretches in, so that it takes no memory of its own:
// a count is only a claim, and a table of millions of stretches would otherwise cost many
// times its bytes before its last entry could be checked.
class StretchTable {
 public:
  StretchTable(std::span<const uint8_t> entries, uint64_t count) : rest_(entries), left_(count) {}

  bool AtEnd() const { return left_ == 0; }
  // The body after the entries read so far.
  std::span<const uint8_t> Rest() const { return rest_; }

  Stretch Next() {
    --left_;
    Stretch stretch;
    stretch.Gap = ReadNumber(rest_);
    stretch.Length = ReadNumber(rest_);
    return stretch;
  }

 private:
  std::span<const uint8_t> rest_;
  uint64_t left_;
};

// Hands the LZMA-coded bytes on with each stretch put in at its place. The table has been
// checked: its stretches and their bytes are all there.
class StretchWeaver {
 public:
  StretchWeaver(StretchTable table, std::span<const uint8_t> stored,
                ByteSink sink)
      : table_(table), stored_(stored), sink_(sink) {
    NextStretch();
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
    if (!past_last_) ThrowDamagedData();
  }

 private:
  void NextStretch() {
    if (table_.AtEnd()) {
      past_last_ = true;
      gap_ = UINT64_MAX;  // no end
      return;
    }
    const Stretch next = table_.Next();
    gap_ = next.Gap;
    length_ = static_cast<std::size_t>(next.Length);
  }

  void PutDueStretches() {
    while (gap_ == 0) {
      sink_(stored_.first(length_));
      stored_ = stored_.subspan(length_);
      NextStretch();
    }
  }

  StretchTable table_;
  std::span<const uint8_t> stored_;
  const ByteSink sink_;
  // The coded bytes before the next stretch, and its length.
  uint64_t gap_ = 0;
  std::size_t length_ = 0;
  bool past_last_ = false;
};

}  // namespace

void ApplyStoredStretchDelta(std::span<const uint8_t> old, std::span<const uint8_t> body, uint64_t new_size,
                             ByteSink sink) {
  std::span<const uint8_t> entries = body;
  const uint64_t count = ReadNumber(entries);
  // Every stretch takes two bytes of the table at least: a count beyond that is damage, found
  // before the table is read.
  if (count > entries.size() / 2) ThrowDamagedData();
  StretchTable checked(entries, count);
  uint64_t stored_size = 0;
  uint64_t gaps = 0;
  while (!checked.AtEnd()) {
    const Stretch stretch = checked.Next();
    // Each sum stays within the new file, so none can wrap.
    if (stretch.Length == 0 || stretch.Length > new_size - stored_size) ThrowDamagedData();
    stored_size += stretch.Length;
    if (stretch.Gap > new_size - gaps) ThrowDamagedData();
    gaps += stretch.Gap;
  }
  // The stretches' bytes follow the table, and the LZMA data follows them.
  const std::span<const uint8_t> rest = checked.Rest();
  const uint64_t coded_size = new_size - stored_size;
  if (gaps > coded_size || stored_size > rest.size()) ThrowDamagedData();
  const std::span<const uint8_t> stored = rest.first(static_cast<std::size_t>(stored_size));
  StretchWeaver weaver(StretchTable(entries, count), stored, sink);
  DecodeLzmaDataTo(rest.subspan(stored.size()), static_cast<std::size_t>(coded_size),
                   [&](std::span<const uint8_t> piece) { weaver.Coded(piece); }, old);
  weaver.Finish();
}

}  // namespace sfx
