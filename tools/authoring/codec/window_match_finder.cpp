/*
 * Serves an LZMA encoder as its match finder over a window held whole in memory. The constructor
 * sizes the hash tables from the window and FinderSizes, then enters the places before Start.
 * After that, each Matches or Skip call first records the encoder's output against the part ends.
 * Matches then looks up the two-, three- and four-byte near tables and the far chain, keeps the
 * nearest match for each length, and enters the current place. The single cursor pos_ is what
 * every call advances. Costs, once the encoder has ended, splits its output among the parts from
 * those records.
 */
#include "authoring/codec/window_match_finder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/error.h"

#pragma push_macro("_WIN32")
#undef _WIN32
#include "authoring/codec/lzma_after_preset.h"
#pragma pop_macro("_WIN32")

namespace sfx {
namespace {

// Marks an empty slot or chain end; the constructor refuses a window of this size or more, so no
// real place can equal it.
constexpr uint32_t kNone = UINT32_MAX;
// How many earlier places with the same hash are tried: near, as the SDK's hash chain tries at
// the strongest setting, and far, where a change shared by many files has as many copies.
constexpr int kNearTries = 16;
constexpr int kFarTries = 8;
// The bytes a far place's hash covers: a match into the old versions shorter than kFarKey +
// FarStep - 1 may go unseen, and costs little that way.
constexpr uint32_t kFarKey = 8;
// The largest tables of the near hashes: of the four bytes, and of the two and the three.
constexpr uint32_t kNearBits = 20;
constexpr uint32_t kShortBits = 16;

// Reads four bytes through memcpy, which has no alignment rule; Enter and Matches hash the same
// load, so they agree on the byte order.
uint32_t Load32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

uint64_t Load64(const uint8_t* at) {
  uint64_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Keeps the top Bits bits of the product, so for Bits 16 the result is below 65536 and indexes a
// table of 1 << 16.
uint32_t HashOf(uint32_t bytes, uint32_t bits) { return (bytes * 2654435761u) >> (32 - bits); }

struct Candidate {
  uint32_t Distance;
  uint32_t Length;
};

}  // namespace

WindowMatchFinder::WindowMatchFinder(std::span<const uint8_t> window, std::size_t start, uint32_t longest,
                                     const FinderSizes& sizes, std::vector<uint64_t> ends)
    : window_(window), pos_(0), longest_(longest), ends_(std::move(ends)) {
  // A Start past the end would make the entering loops below run beyond the window.
  if (window.size() >= kNone || start > window.size()) throw Error("the window is too large for the match finder");
  // Takes the floor of the log, so FarStep 8 gives 4 - 1 = 3, and a FarStep of 12 (bit_width 4)
  // acts as 8; zero is treated as 1.
  far_shift_ = static_cast<uint32_t>(std::bit_width(std::max(sizes.FarStep, 1u)) - 1);
  // Gives one link slot per far place: a 1000-byte window with shift 3 gives 125 + 1 = 126 slots.
  const uint32_t far_places = static_cast<uint32_t>((window.size() >> far_shift_) + 1);
  // With 126 far places, bit_width 7 loses to 13, giving 10 bits (1024 heads); with 2^20 far
  // places it is 21 - 3 = 18 bits, one head per four places.
  far_bits_ = std::max(13u, static_cast<uint32_t>(std::bit_width(far_places))) - 3;
  // Tables for a small window are small: a delta of a small file is made in a moment, and
  // setting up a large table took longer.
  const auto near_places =
      static_cast<uint32_t>(std::min<std::size_t>(window.size(), std::bit_floor(std::max(sizes.NearWindow, 1u))));
  // A 102400-byte window under the default NearWindow gives bit_width 17, so 15 bits; the result
  // stays within 10 and kNearBits.
  near_bits_ = std::min(std::max(static_cast<uint32_t>(std::bit_width(near_places)), 12u) - 2, kNearBits);
  short_bits_ = std::min(near_bits_, kShortBits);
  OutOfMemoryAsError([&] {
    two_.assign(std::size_t{1} << short_bits_, kNone);
    three_.assign(std::size_t{1} << short_bits_, kNone);
    near_head_.assign(std::size_t{1} << near_bits_, kNone);
    // Rounds up to a power of two so that Enter's pos_ & (size - 1) works as a modulo (102400
    // becomes 131072); this size is also how far back near matches may reach.
    near_link_.assign(std::bit_ceil(std::max(near_places, 1u)), kNone);
    far_head_.assign(std::size_t{1} << far_bits_, kNone);
    far_link_.assign(far_places, kNone);
    written_.reserve(ends_.size());
  });
  // Of what comes before Start only the far places, and the near ones that the coding can still
  // reach, need entering.
  const uint32_t begin = static_cast<uint32_t>(start);
  const auto reach = static_cast<uint32_t>(near_link_.size());
  const uint32_t near_from = begin > reach ? begin - reach : 0;
  // Places below near_from are beyond near reach, so only every FarStep-th of them is entered.
  // From near_from on, Enter fills every table and leaves pos_ at begin. For example, begin
  // 1000000 with reach 131072 gives near_from 868928.
  for (uint32_t at = 0; at < near_from; at += 1u << far_shift_) EnterFar(at);
  for (pos_ = near_from; pos_ < begin;) Enter();
}

void WindowMatchFinder::EnterFar(uint32_t at) {
  // A far place needs kFarKey bytes for the 8-byte load, so the last few places of the window
  // never enter the far table.
  if (std::size_t{at} + kFarKey > window_.size()) return;
  const uint32_t hash = static_cast<uint32_t>((Load64(window_.data() + at) * 0x9E3779B97F4A7C15u) >> (64 - far_bits_));
  far_link_[at >> far_shift_] = far_head_[hash];
  far_head_[hash] = at;
}

void WindowMatchFinder::Enter() {
  const uint8_t* at = window_.data() + pos_;
  const std::size_t left = window_.size() - pos_;
  // The short tables keep only the latest place per hash, with no chain.
  if (left >= 2) two_[HashOf(at[0] | (at[1] << 8), short_bits_)] = pos_;
  // The near chain and the three-byte table need a full four-byte load, so the last three places
  // enter neither.
  if (left >= 4) {
    const uint32_t bytes = Load32(at);
    three_[HashOf(bytes & 0xFFFFFF, short_bits_)] = pos_;
    uint32_t& head = near_head_[HashOf(bytes, near_bits_)];
    // The link slot is reused every near_link_.size() places, so an older link may name a place
    // with another hash; Matches stops the chain at that reach.
    near_link_[pos_ & (near_link_.size() - 1)] = head;
    head = pos_;
  }
  // Far places are the multiples of FarStep, matching EnterFar's at >> far_shift_ slot.
  if ((pos_ & ((1u << far_shift_) - 1)) == 0) EnterFar(pos_);
  ++pos_;
}

uint32_t WindowMatchFinder::MatchLength(uint32_t at, uint32_t distance, uint32_t limit) const {
  const uint8_t* a = window_.data() + at;
  const uint8_t* b = a - distance;
  uint32_t length = 0;
  while (length + 8 <= limit) {
    const uint64_t differ = Load64(a + length) ^ Load64(b + length);
    // With little-endian loads, the lowest differing bit falls in the first differing byte: differ
    // 0xFF0000 has 16 trailing zeros, so 2 more bytes match.
    if (differ != 0) return length + static_cast<uint32_t>(std::countr_zero(differ) / 8);
    length += 8;
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

void WindowMatchFinder::NoteCosts() {
  if (encoder_ == nullptr || written_.size() == ends_.size()) return;
  UInt32 ahead = 0;
  UInt64 written = 0;
  SfxLzmaEncoderPlace(encoder_, &ahead, &written);
  // Subtracts the encoder's look-ahead from pos_ to get the input already coded: pos_ 5000 with
  // 100 ahead gives 4900, and with ends 4000 and 6000 only the first end is recorded.
  const uint64_t coded = pos_ - ahead;
  while (written_.size() < ends_.size() && coded >= ends_[written_.size()]) written_.push_back(written);
}

std::vector<uint64_t> WindowMatchFinder::Costs(uint64_t total) const {
  std::vector<uint64_t> costs;
  uint64_t before = 0;
  for (std::size_t i = 0; i <= ends_.size(); ++i) {
    // An end not reached takes Total, and max keeps the costs from going negative. For example,
    // with records 300 and 700 and total 1000, the costs are 300, 400 and 300; with only 300
    // recorded, they are 300, 700 and 0.
    const uint64_t now = std::max(before, i < written_.size() ? written_[i] : total);
    costs.push_back(now - before);
    before = now;
  }
  return costs;
}

uint8_t WindowMatchFinder::IndexByte(void* self, int32_t index) {
  const auto& finder = *static_cast<WindowMatchFinder*>(self);
  // The index is relative to the current place, so negative values read bytes already entered.
  return finder.window_[finder.pos_ + index];
}

uint32_t WindowMatchFinder::Available(void* self) {
  const auto& finder = *static_cast<WindowMatchFinder*>(self);
  return static_cast<uint32_t>(finder.window_.size() - finder.pos_);
}

const uint8_t* WindowMatchFinder::Current(void* self) {
  const auto& finder = *static_cast<WindowMatchFinder*>(self);
  return finder.window_.data() + finder.pos_;
}

uint32_t WindowMatchFinder::Matches(void* self, uint32_t* pairs) {
  auto& finder = *static_cast<WindowMatchFinder*>(self);
  finder.NoteCosts();
  const uint32_t pos = finder.pos_;
  const uint8_t* at = finder.window_.data() + pos;
  const uint32_t left = static_cast<uint32_t>(finder.window_.size() - pos);
  const uint32_t limit = std::min(finder.longest_, left);
  // Each consider call adds at most one entry, and there are at most 2 + kNearTries + kFarTries
  // calls.
  Candidate found[2 + kNearTries + kFarTries];
  std::size_t count = 0;
  uint32_t best = 1;
  const auto consider = [&](uint32_t place, uint32_t least) {
    if (place == kNone || place >= pos) return;
    const uint32_t distance = pos - place;
    // A candidate whose byte at index best differs cannot be longer than the best so far, so it is
    // dropped before the full comparison.
    if (best < limit && at[best] != (at - distance)[best]) return;
    const uint32_t length = finder.MatchLength(pos, distance, limit);
    if (length < least) return;
    found[count++] = {distance, length};
    best = std::max(best, length);
  };
  if (limit >= 2) {
    const uint32_t two = finder.two_[HashOf(at[0] | (at[1] << 8), finder.short_bits_)];
    // The short tables have no chain, but their places are still limited to near reach.
    if (two != kNone && pos - two < finder.near_link_.size()) consider(two, 2);
  }
  if (limit >= 4) {
    const uint32_t bytes = Load32(at);
    const uint32_t three = finder.three_[HashOf(bytes & 0xFFFFFF, finder.short_bits_)];
    if (three != kNone && pos - three < finder.near_link_.size()) consider(three, 3);
    const uint32_t mask = static_cast<uint32_t>(finder.near_link_.size() - 1);
    uint32_t place = finder.near_head_[HashOf(bytes, finder.near_bits_)];
    // The walk stops after kNearTries places, at an empty link, past near reach (where slots may
    // have been reused), or once a match reaches the limit.
    for (int tries = 0; tries < kNearTries && place != kNone && pos - place < finder.near_link_.size() && best < limit;
         ++tries) {
      consider(place, 4);
      place = finder.near_link_[place & mask];
    }
    // Far places have no reach limit: the chain spans the whole window.
    if (left >= kFarKey && best < limit) {
      const uint32_t hash =
          static_cast<uint32_t>((Load64(at) * 0x9E3779B97F4A7C15u) >> (64 - finder.far_bits_));
      place = finder.far_head_[hash];
      for (int tries = 0; tries < kFarTries && place != kNone && best < limit; ++tries) {
        // Matches shorter than kFarKey are not taken from the far chain.
        consider(place, kFarKey);
        place = finder.far_link_[place >> finder.far_shift_];
      }
    }
  }
  // The encoder takes matches of growing lengths; each serves the lengths up to its own, so of
  // those found, the nearest for each length.
  std::sort(found, found + count, [](const Candidate& a, const Candidate& b) { return a.Distance < b.Distance; });
  uint32_t written = 0;
  uint32_t longest = 1;
  // Walks the candidates from nearest to farthest and keeps only those longer than every nearer
  // one. Found (10, 3), (50, 3) and (400, 9) give pairs 3, 9, 9, 399. The same place found through
  // two tables repeats a length and is dropped.
  for (std::size_t i = 0; i < count; ++i) {
    if (found[i].Length <= longest) continue;
    longest = found[i].Length;
    pairs[written++] = longest;
    pairs[written++] = found[i].Distance - 1;
  }
  // Entering after the lookup keeps the current place from matching itself, and moves pos_ to the
  // next place.
  finder.Enter();
  return written;
}

void WindowMatchFinder::Skip(void* self, uint32_t count) {
  auto& finder = *static_cast<WindowMatchFinder*>(self);
  finder.NoteCosts();
  // Skipped places are entered like searched ones, so later matches can still reach them.
  for (uint32_t i = 0; i < count; ++i) finder.Enter();
}

}  // namespace sfx
