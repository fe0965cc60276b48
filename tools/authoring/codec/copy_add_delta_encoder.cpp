#include "authoring/codec/copy_add_delta_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "authoring/codec/suffix_array.h"
#include "base/error.h"
#include "codec/copy_add_delta.h"
#include "codec/lzma_data.h"

// The SDK's Types.h includes <windows.h> on Windows for declarations the encoder's interface
// never uses.
#pragma push_macro("_WIN32")
#undef _WIN32
#include <LzmaEnc.h>
#pragma pop_macro("_WIN32")

namespace sfx {
namespace {

// A new match is taken only when it agrees with more bytes than the current alignment does,
// by this margin: each step costs its 24 control bytes and breaks the run of zero differences.
constexpr int64_t kLeastGain = 8;
// Matches are measured up to this length: a longer one is found again, at the same alignment,
// from where the measure stopped, so the cap costs nothing but bounds the work per search.
constexpr std::size_t kLongestMeasured = 4096;
// A search that brings nothing new after a long match moves on by a part of its length rather
// than by one byte: walking through the same long match byte by byte would cost its length
// squared. The step's backward stretch finds the match's true start again.
constexpr int64_t kLongMatch = 64;
// The body starts with six 8-byte sizes.
constexpr uint64_t kStreamSizes = 48;

struct Match {
  int64_t Position = 0;
  int64_t Length = 0;
};

class OldFile {
 public:
  explicit OldFile(std::span<const uint8_t> old) : old_(old), suffixes_(SortSuffixes(old)) {}

  // The longest run of Old that the start of Target (measured up to kLongestMeasured bytes)
  // matches.
  Match LongestMatch(std::span<const uint8_t> target) const {
    if (suffixes_.empty() || target.empty()) return {};
    target = target.first(std::min(target.size(), kLongestMeasured));
    std::size_t low = 0;
    std::size_t high = suffixes_.size() - 1;
    std::size_t low_length = CommonLength(suffixes_[low], target, 0);
    std::size_t high_length = CommonLength(suffixes_[high], target, 0);
    while (high - low > 1) {
      const std::size_t middle = low + (high - low) / 2;
      // Every suffix sorted between two others shares the prefix that both share with Target.
      const std::size_t length = CommonLength(suffixes_[middle], target, std::min(low_length, high_length));
      if (length == target.size()) return {suffixes_[middle], static_cast<int64_t>(length)};
      const std::size_t at = static_cast<std::size_t>(suffixes_[middle]) + length;
      if (at == old_.size() || old_[at] < target[length]) {
        low = middle;
        low_length = length;
      } else {
        high = middle;
        high_length = length;
      }
    }
    if (low_length >= high_length) return {suffixes_[low], static_cast<int64_t>(low_length)};
    return {suffixes_[high], static_cast<int64_t>(high_length)};
  }

 private:
  std::size_t CommonLength(int32_t start, std::span<const uint8_t> target, std::size_t known) const {
    const std::span<const uint8_t> suffix = old_.subspan(static_cast<std::size_t>(start));
    const std::size_t limit = std::min(suffix.size(), target.size());
    std::size_t length = known;
    while (length < limit && suffix[length] == target[length]) ++length;
    return length;
  }

  std::span<const uint8_t> old_;
  std::vector<int32_t> suffixes_;
};

class DeltaStreams {
 public:
  void AddStep(std::span<const uint8_t> old, std::span<const uint8_t> fresh, int64_t copy_from, int64_t copy_to,
               int64_t copy_length, int64_t add_length) {
    for (int64_t i = 0; i < copy_length; ++i) {
      const uint8_t difference = static_cast<uint8_t>(fresh[copy_to + i] - old[copy_from + i]);
      if (difference == 0) {
        ++zeros_;
      } else {
        EndZeroRun();
        difference_.push_back(difference);
      }
    }
    added_.insert(added_.end(), fresh.begin() + copy_to + copy_length, fresh.begin() + copy_to + copy_length + add_length);
    steps_.push_back({copy_length, add_length, copy_from});
  }

  // The body; nothing once Watch stops the compression of a stream.
  std::optional<std::vector<uint8_t>> Body(const OutputWatch& watch) {
    EndZeroRun();
    std::vector<uint8_t> control;
    int64_t old_position = 0;
    for (const Step& step : steps_) {
      // A step that copies nothing leaves the old position where it is.
      const int64_t move = step.CopyLength == 0 ? 0 : step.CopyFrom - old_position;
      PutU64(control, static_cast<uint64_t>(move));
      PutU64(control, static_cast<uint64_t>(step.CopyLength));
      PutU64(control, static_cast<uint64_t>(step.AddLength));
      old_position += move + step.CopyLength;
    }
    // Literal context and position bits measured on pairs of program builds: steps are 8-byte
    // fields, so the position within a field tells most; a difference depends little on the
    // one before it; added bytes are program bytes like any others, at no fixed spacing.
    const std::span<const uint8_t> plain[] = {control, difference_, added_};
    const int settings[3][3] = {{1, 3, 3}, {1, 0, 0}, {3, 0, 0}};
    std::vector<uint8_t> streams[3];
    // The six sizes come first; each stream is watched with those before it.
    uint64_t size = kStreamSizes;
    for (int i = 0; i < 3; ++i) {
      std::optional<std::vector<uint8_t>> stream = Compress(plain[i], settings[i][0], settings[i][1], settings[i][2],
                                                           watch, size);
      if (!stream) return std::nullopt;
      streams[i] = std::move(*stream);
      size += streams[i].size();
    }
    std::vector<uint8_t> body;
    for (int i = 0; i < 3; ++i) {
      PutU64(body, streams[i].size());
      PutU64(body, plain[i].size());
    }
    for (const auto& stream : streams) body.insert(body.end(), stream.begin(), stream.end());
    return body;
  }

 private:
  struct Step {
    int64_t CopyLength;
    int64_t AddLength;
    // Where in the old file the copy starts.
    int64_t CopyFrom;
  };

  // Writes the run of zeros that has just ended (codec/copy_add_delta.h: the zero-run form).
  void EndZeroRun() {
    if (zeros_ == 0) return;
    difference_.push_back(0);
    for (uint64_t less_one = zeros_ - 1;; less_one >>= 7) {
      difference_.push_back(static_cast<uint8_t>((less_one & 0x7F) | (less_one > 0x7F ? 0x80 : 0)));
      if (less_one <= 0x7F) break;
    }
    zeros_ = 0;
  }

  static void PutU64(std::vector<uint8_t>& out, uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }

  // LZMA data in the installer's form, with the dictionary within the decoder's window limit;
  // an empty stream is stored as nothing. Watch is asked with Before added to the stream's size;
  // nothing once it stops the encoder.
  static std::optional<std::vector<uint8_t>> Compress(std::span<const uint8_t> data, int literal_context,
                                                      int literal_position, int position_bits,
                                                      const OutputWatch& watch, uint64_t before) {
    if (data.empty()) return std::vector<uint8_t>();
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 9;
    props.dictSize = kLargestDeltaWindow;
    props.reduceSize = data.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UInt32>(data.size());
    props.lc = literal_context;
    props.lp = literal_position;
    props.pb = position_bits;
    props.fb = 273;
    props.numThreads = 1;
    // Data that does not compress grows by a little bookkeeping, well within an eighth.
    std::vector<uint8_t> out(kLzmaHeaderSize + data.size() + data.size() / 8 + 1024);
    SizeT written = out.size() - kLzmaHeaderSize;
    SizeT props_size = kLzmaHeaderSize;
    ISzAlloc allocator{[](void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); },
                       [](void*, void* address) { std::free(address); }};
    struct WatchedProgress {
      ICompressProgress Progress;
      const OutputWatch* Watch;
      uint64_t Before;
    } progress{{[](void* self, UInt64, UInt64 out_size) -> SRes {
                 const auto& watched = *static_cast<WatchedProgress*>(self);
                 return (*watched.Watch)(watched.Before + out_size) ? SZ_ERROR_PROGRESS : SZ_OK;
               }},
               &watch,
               before + kLzmaHeaderSize};
    const SRes result =
        LzmaEncode(out.data() + kLzmaHeaderSize, &written, data.data(), data.size(), &props, out.data(), &props_size,
                   0, watch ? &progress.Progress : nullptr, &allocator, &allocator);
    if (result == SZ_ERROR_PROGRESS) return std::nullopt;
    if (result == SZ_ERROR_MEM) ThrowOutOfMemory();
    if (result != SZ_OK || props_size != kLzmaHeaderSize) {
      throw Error("LZMA compression failed (code " + std::to_string(result) + ")");
    }
    out.resize(kLzmaHeaderSize + written);
    return out;
  }

  std::vector<Step> steps_;
  // The differences in their zero-run form, and the zeros of the run going on.
  std::vector<uint8_t> difference_;
  uint64_t zeros_ = 0;
  std::vector<uint8_t> added_;
};

}  // namespace

std::vector<uint8_t> MakeCopyAddDelta(std::span<const uint8_t> old, std::span<const uint8_t> fresh) {
  return *MakeCopyAddDelta(old, fresh, OutputWatch());
}

std::optional<std::vector<uint8_t>> MakeCopyAddDelta(std::span<const uint8_t> old, std::span<const uint8_t> fresh,
                                                     const OutputWatch& watch) {
  // The six sizes come first, whatever follows: asked before the old file is sorted.
  if (watch && watch(kStreamSizes)) return std::nullopt;
  const OldFile sorted(old);
  const int64_t old_size = static_cast<int64_t>(old.size());
  const int64_t new_size = static_cast<int64_t>(fresh.size());
  // Whether New[at] agrees with the old byte Offset away.
  const auto agrees = [&](int64_t at, int64_t offset) {
    const int64_t in_old = at + offset;
    return in_old >= 0 && in_old < old_size && old[in_old] == fresh[at];
  };

  DeltaStreams streams;
  // The last step's match (where the next copy starts) and its alignment.
  int64_t last_scan = 0;
  int64_t last_position = 0;
  int64_t last_offset = 0;
  int64_t scan = 0;
  Match match;
  while (scan < new_size) {
    // Bytes of New[scan, counted) that agree at the current alignment.
    int64_t current_score = 0;
    scan += match.Length;
    int64_t counted = scan;
    for (; scan < new_size; ++scan) {
      match = sorted.LongestMatch(fresh.subspan(scan));
      for (; counted < scan + match.Length; ++counted) {
        if (agrees(counted, last_offset)) ++current_score;
      }
      // The current alignment goes on as well as the match: nothing new; or the match is better.
      if ((match.Length == current_score && match.Length != 0) || match.Length > current_score + kLeastGain) break;
      // The positions passed over leave the count (they all lie before Counted).
      const int64_t stride = match.Length >= kLongMatch ? match.Length / 4 : 1;
      for (int64_t i = 0; i < stride; ++i) {
        if (agrees(scan + i, last_offset)) --current_score;
      }
      scan += stride - 1;
    }
    if (match.Length == current_score && scan != new_size) continue;

    // Stretch the last match forward, as far as it agrees with more than half of the bytes.
    int64_t forward = 0;
    {
      int64_t agreed = 0;
      int64_t best = 0;
      for (int64_t i = 0; last_scan + i < scan && last_position + i < old_size; ++i) {
        if (old[last_position + i] == fresh[last_scan + i]) ++agreed;
        if (agreed * 2 - (i + 1) > best) {
          best = agreed * 2 - (i + 1);
          forward = i + 1;
        }
      }
    }
    // And the new match backward, the same way.
    int64_t backward = 0;
    if (scan < new_size) {
      int64_t agreed = 0;
      int64_t best = 0;
      for (int64_t i = 1; scan - i >= last_scan && match.Position - i >= 0; ++i) {
        if (old[match.Position - i] == fresh[scan - i]) ++agreed;
        if (agreed * 2 - i > best) {
          best = agreed * 2 - i;
          backward = i;
        }
      }
    }
    // Where the two stretches overlap, the border goes where the bytes on either side agree best.
    if (last_scan + forward > scan - backward) {
      const int64_t overlap = (last_scan + forward) - (scan - backward);
      int64_t score = 0;
      int64_t best = 0;
      int64_t split = 0;
      for (int64_t i = 0; i < overlap; ++i) {
        const int64_t at = last_scan + forward - overlap + i;
        if (fresh[at] == old[last_position + forward - overlap + i]) ++score;
        if (fresh[at] == old[match.Position - backward + i]) --score;
        if (score > best) {
          best = score;
          split = i + 1;
        }
      }
      forward += split - overlap;
      backward -= split;
    }

    const int64_t add_length = (scan - backward) - (last_scan + forward);
    // A step that makes nothing is left out: its move is folded into the next.
    if (forward != 0 || add_length != 0) {
      streams.AddStep(old, fresh, last_position, last_scan, forward, add_length);
    }
    last_scan = scan - backward;
    last_position = match.Position - backward;
    last_offset = match.Position - scan;
  }
  return streams.Body(watch);
}

}  // namespace sfx
