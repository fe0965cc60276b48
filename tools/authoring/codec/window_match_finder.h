#pragma once
// The LZMA encoder's match finder for sfxpack's deltas and solid blocks, whose window (the old
// versions, then the new ones) is held whole in memory. The SDK's own finder copies the window
// and keeps a link for every byte of it, several times the window; this one reads the window in
// place and holds two indexes:
//   - near: every place of the last bytes of the window (FinderSizes::NearWindow), four bytes
//     for each, for the short matches of data like any other (code, text) and, where it holds
//     the whole window, into the old version as well;
//   - far: one place in FinderSizes::FarStep, over the whole window, for the long matches that
//     make a delta (the old version of the same code, the same change in another file), found at
//     most FarStep - 1 bytes after they begin; the encoder then follows them through small
//     changes by itself, at the same distance. It takes under a byte for each byte of the window.
// It can also tell what the coding of each part of the data cost (WindowMatchFinder::Costs), as
// the encoder writes it.
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

// The reach of the two indexes; both powers of two.
struct FinderSizes {
  // A delta's near window: on Java archives, 2 MB took 0.3% off the package that 1 MB made.
  uint32_t NearWindow = 2u << 20;
  uint32_t FarStep = 8;
};

class WindowMatchFinder {
 public:

  // A finder over Window standing at Start, with every place before it indexed; matches are
  // at most Longest bytes. Ends, when given, are places after Start where a part of the coded
  // data ends, in order; Costs then tells what each part cost.
  WindowMatchFinder(std::span<const uint8_t> window, std::size_t start, uint32_t longest,
                    const FinderSizes& sizes = {}, std::vector<uint64_t> ends = {});
  WindowMatchFinder(const WindowMatchFinder&) = delete;
  WindowMatchFinder& operator=(const WindowMatchFinder&) = delete;

  // The encoder that asks, once it has begun: the costs follow its output.
  void Follow(void* encoder) { encoder_ = encoder; }
  // Once the encoder has ended with Total bytes of output: the bytes it wrote while coding each
  // part that Ends marked, and the rest after the last of them.
  std::vector<uint64_t> Costs(uint64_t total) const;

  // The SDK's interface (LzFind.h, IMatchFinder), to which it hands the finder as its object.
  static void Init(void*) {}
  static uint8_t IndexByte(void* self, int32_t index);
  static uint32_t Available(void* self);
  static const uint8_t* Current(void* self);
  static uint32_t Matches(void* self, uint32_t* pairs);
  static void Skip(void* self, uint32_t count);

 private:
  // Enters the place Pos_ into the indexes (into the far one only at every FarStep-th place),
  // and moves on to the next.
  void Enter();
  void EnterFar(uint32_t at);
  // The bytes from At that match the bytes Distance before them, at most Limit.
  uint32_t MatchLength(uint32_t at, uint32_t distance, uint32_t limit) const;
  // Notes the output so far for every part whose end the encoder has coded.
  void NoteCosts();

  std::span<const uint8_t> window_;
  uint32_t pos_;
  uint32_t longest_;
  uint32_t short_bits_;
  uint32_t near_bits_;
  std::vector<uint32_t> two_;        // by a hash of a place's first two bytes, the last place
  std::vector<uint32_t> three_;      // by a hash of its first three, likewise
  std::vector<uint32_t> near_head_;  // by a hash of its first four, likewise
  std::vector<uint32_t> near_link_;  // by place modulo its size, the one before with its hash
  uint32_t far_shift_;  // FarStep's log
  uint32_t far_bits_;
  std::vector<uint32_t> far_head_;  // by a hash of a far place's first kFarKey bytes, the last
  std::vector<uint32_t> far_link_;  // by far place, the one before with its hash
  std::vector<uint64_t> ends_;
  std::vector<uint64_t> written_;  // the output when the encoder had coded each end
  void* encoder_ = nullptr;
};

}  // namespace sfx
