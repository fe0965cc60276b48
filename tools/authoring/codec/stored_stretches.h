#pragma once
// sfxpack's side of the LZMA delta with stored stretches (codec/stored_stretch_delta.h):
// which stretches of a new file to store as they are, and how the body lays them out.
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

struct StoredStretch {
  std::size_t Start = 0;
  std::size_t Length = 0;
  bool operator==(const StoredStretch&) const = default;
};

// True when New holds enough data that looks already compressed (blocks whose bytes come
// near eight bits each by their frequencies alone) for stored stretches to be worth trying:
// programs, text and tables hold little or none.
bool WorthStoringStretches(std::span<const uint8_t> fresh);

// The stretches to store, in order, from the bits LZMA spent on each byte
// (authoring/codec/lzma_bit_costs.h): where it spent more than eight bits a byte by more than a
// stretch costs to name.
std::vector<StoredStretch> ChooseStoredStretches(std::span<const float> bits);

struct StretchSplit {
  std::vector<uint8_t> Head;  // how the body begins: the table of stretches, their bytes
  std::vector<uint8_t> Rest;  // the new file's other bytes, which LZMA codes
};

// New taken apart at Stretches.
StretchSplit SplitAtStretches(std::span<const uint8_t> fresh, std::span<const StoredStretch> stretches);

}  // namespace sfx
