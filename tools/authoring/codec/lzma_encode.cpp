#include "authoring/codec/lzma_encode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/error.h"
#include "codec/lzma_data.h"

// The SDK's Types.h includes <windows.h> on Windows for declarations the encoder's interface
// never uses.
#pragma push_macro("_WIN32")
#undef _WIN32
#include <LzmaEnc.h>

#include "authoring/codec/lzma_after_preset.h"
#pragma pop_macro("_WIN32")

namespace sfx {
namespace {

void* Allocate(void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); }
void Release(void*, void* address) { std::free(address); }

[[noreturn]] void ThrowEncoderFailure(SRes result) {
  if (result == SZ_ERROR_MEM) ThrowOutOfMemory();
  throw Error("LZMA compression failed (code " + std::to_string(result) + ")");
}

// The pieces of the preset, then those of the data, as one input.
struct PiecesInput {
  ISeqInStream Stream;
  std::vector<std::span<const uint8_t>> Pieces;
  std::size_t Piece = 0;

  static SRes Read(void* self, void* buffer, size_t* size) {
    auto& input = *static_cast<PiecesInput*>(self);
    while (input.Piece < input.Pieces.size() && input.Pieces[input.Piece].empty()) ++input.Piece;
    if (input.Piece == input.Pieces.size()) {
      *size = 0;
      return SZ_OK;
    }
    std::span<const uint8_t>& piece = input.Pieces[input.Piece];
    *size = std::min(*size, piece.size());
    std::memcpy(buffer, piece.data(), *size);
    piece = piece.subspan(*size);
    return SZ_OK;
  }
};

uint64_t TotalSize(std::span<const std::span<const uint8_t>> pieces) {
  uint64_t total = 0;
  for (const std::span<const uint8_t> piece : pieces) total += piece.size();
  return total;
}

struct GrowingOutput {
  ISeqOutStream Stream;
  std::vector<uint8_t> Bytes;

  static size_t Write(void* self, const void* data, size_t size) {
    auto& output = *static_cast<GrowingOutput*>(self);
    const auto* bytes = static_cast<const uint8_t*>(data);
    output.Bytes.insert(output.Bytes.end(), bytes, bytes + size);
    return size;
  }
};

// Hands the encoder's progress (every 32 KB of input) to a watch; Before is what the output
// holds besides the LZMA stream.
struct WatchedProgress {
  ICompressProgress Progress;
  const OutputWatch* Watch;
  uint64_t Before;

  static SRes Report(void* self, UInt64, UInt64 out_size) {
    const auto& progress = *static_cast<WatchedProgress*>(self);
    return (*progress.Watch)(progress.Before + out_size) ? SZ_ERROR_PROGRESS : SZ_OK;
  }
  // What the encoder takes: no progress reports when nothing watches.
  ICompressProgress* Get() { return *Watch ? &Progress : nullptr; }
};

// The fewest bytes an LZMA stream (without an end mark) of Size bytes of data can take, however
// well they compress: every symbol covers at most 273 bytes and takes at least 14 binary
// decisions (a repeated match of the longest length: 4 to tell its kind, 10 for its length),
// each of which narrows the range coder's range by at least 0.0218 bits (no probability the
// coder keeps exceeds 2017/2048, and its rounding widens a range by less than a millionth), so
// that Size bytes take at least Size / 7100 bytes of range; the coder then writes four bytes
// more (of five at its end, one may hold what is left of the range). An
// encoder's watch is asked about this first: for a large file it can rule out the form before
// any work is done.
uint64_t LeastStreamSize(uint64_t size) { return 4 + size / 7200; }

class EncoderHandle {
 public:
  explicit EncoderHandle(ISzAlloc* allocator) : allocator_(allocator), handle_(LzmaEnc_Create(allocator)) {
    if (handle_ == nullptr) ThrowOutOfMemory();
  }
  ~EncoderHandle() { LzmaEnc_Destroy(handle_, allocator_, allocator_); }
  EncoderHandle(const EncoderHandle&) = delete;
  EncoderHandle& operator=(const EncoderHandle&) = delete;
  CLzmaEncHandle Get() const { return handle_; }

 private:
  ISzAlloc* allocator_;
  CLzmaEncHandle handle_;
};

// The encoder's settings for a preset and data of Window bytes together.
CLzmaEncProps Props(const LzmaLiterals& literals, uint64_t window) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 9;
  // On programs' deltas, 64 fast bytes came out both smaller and faster than 273.
  props.fb = 64;
  props.lc = literals.ContextBits;
  props.lp = literals.PositionBits;
  props.pb = literals.StatePositionBits;
  props.dictSize = std::max<uint32_t>(static_cast<uint32_t>(window), 1u << 12);
  props.numThreads = 1;
  return props;
}

// The output, begun with the property bytes.
GrowingOutput Header(CLzmaEncHandle encoder, uint64_t data_size) {
  GrowingOutput output{{GrowingOutput::Write}, std::vector<uint8_t>(kLzmaHeaderSize)};
  SizeT header_size = kLzmaHeaderSize;
  const SRes result = LzmaEnc_WriteProperties(encoder, output.Bytes.data(), &header_size);
  if (result != SZ_OK || header_size != kLzmaHeaderSize) ThrowEncoderFailure(result);
  OutOfMemoryAsError([&] { output.Bytes.reserve(kLzmaHeaderSize + data_size / 4 + 1024); });
  return output;
}

// Up to this much of preset and data together, the SDK's own binary tree finds the matches:
// it finds the longest where the window's finder tries a few, and its memory, some twelve times
// the window, is no matter for a window this small.
constexpr uint64_t kTreeWindow = 1u << 20;

// The SDK's encoder with its own match finder.
std::optional<std::vector<uint8_t>> EncodeWithTree(std::span<const std::span<const uint8_t>> preset_pieces,
                                                   std::span<const std::span<const uint8_t>> data_pieces,
                                                   const LzmaLiterals& literals, const OutputWatch& watch) {
  const uint64_t preset_size = TotalSize(preset_pieces);
  const uint64_t data_size = TotalSize(data_pieces);
  ISzAlloc allocator{Allocate, Release};
  EncoderHandle encoder(&allocator);
  CLzmaEncProps props = Props(literals, preset_size + data_size);
  SRes result = LzmaEnc_SetProps(encoder.Get(), &props);
  if (result != SZ_OK) ThrowEncoderFailure(result);
  GrowingOutput output = Header(encoder.Get(), data_size);
  PiecesInput input{{PiecesInput::Read}, {}};
  input.Pieces.assign(preset_pieces.begin(), preset_pieces.end());
  input.Pieces.insert(input.Pieces.end(), data_pieces.begin(), data_pieces.end());
  WatchedProgress progress{{WatchedProgress::Report}, &watch, kLzmaHeaderSize};
  result = SfxLzmaEncodeAfterPreset(encoder.Get(), &output.Stream, &input.Stream, static_cast<UInt32>(preset_size),
                                    progress.Get(), &allocator, &allocator);
  if (result == SZ_ERROR_PROGRESS) return std::nullopt;
  if (result != SZ_OK) ThrowEncoderFailure(result);
  return std::move(output.Bytes);
}

}  // namespace

std::vector<uint8_t> EncodeLzmaAfter(std::span<const uint8_t> preset, std::span<const uint8_t> data,
                                     const LzmaLiterals& literals) {
  return *EncodeLzmaAfter(preset, data, literals, OutputWatch());
}

std::optional<std::vector<uint8_t>> EncodeLzmaAfter(std::span<const uint8_t> preset, std::span<const uint8_t> data,
                                                    const LzmaLiterals& literals, const OutputWatch& watch) {
  const std::span<const uint8_t> preset_pieces[] = {preset};
  const std::span<const uint8_t> data_pieces[] = {data};
  return EncodeLzmaAfter(preset_pieces, data_pieces, literals, watch);
}

std::optional<std::vector<uint8_t>> EncodeLzmaAfter(std::span<const std::span<const uint8_t>> preset_pieces,
                                                    std::span<const std::span<const uint8_t>> data_pieces,
                                                    const LzmaLiterals& literals, const OutputWatch& watch) {
  const uint64_t preset_size = TotalSize(preset_pieces);
  const uint64_t data_size = TotalSize(data_pieces);
  const uint64_t window = preset_size + data_size;
  if (window > kLargestLzmaWindow) throw Error("The old and the new file together are larger than 64 MB");
  // Before the pass over the preset or the copy, which take as long as coding some of the data.
  if (watch && watch(kLzmaHeaderSize + LeastStreamSize(data_size))) return std::nullopt;
  if (window <= kTreeWindow) return EncodeWithTree(preset_pieces, data_pieces, literals, watch);
  std::vector<uint8_t> whole;
  OutOfMemoryAsError([&] { whole.reserve(window); });
  for (const std::span<const uint8_t> piece : preset_pieces) whole.insert(whole.end(), piece.begin(), piece.end());
  for (const std::span<const uint8_t> piece : data_pieces) whole.insert(whole.end(), piece.begin(), piece.end());
  return EncodeLzmaWindow(whole, preset_size, literals, watch);
}

std::optional<std::vector<uint8_t>> EncodeLzmaWindow(std::span<const uint8_t> window, std::size_t preset_size,
                                                     const LzmaLiterals& literals, const OutputWatch& watch,
                                                     LzmaPartCosts* costs, const FinderSizes& sizes) {
  if (window.size() > kLargestLzmaWindow) throw Error("The old and the new file together are larger than 64 MB");
  const uint64_t data_size = window.size() - preset_size;
  if (watch && watch(kLzmaHeaderSize + LeastStreamSize(data_size))) return std::nullopt;
  if (!costs && window.size() <= kTreeWindow) {
    const std::span<const uint8_t> preset_pieces[] = {window.first(preset_size)};
    const std::span<const uint8_t> data_pieces[] = {window.subspan(preset_size)};
    return EncodeWithTree(preset_pieces, data_pieces, literals, watch);
  }
  ISzAlloc allocator{Allocate, Release};
  EncoderHandle encoder(&allocator);
  CLzmaEncProps props = Props(literals, window.size());
  if (costs && costs->Quick) props.algo = 0;
  SRes result = LzmaEnc_SetProps(encoder.Get(), &props);
  if (result != SZ_OK) ThrowEncoderFailure(result);
  GrowingOutput output = Header(encoder.Get(), data_size);
  WindowMatchFinder finder(window, preset_size, static_cast<uint32_t>(props.fb), sizes,
                           costs ? costs->Ends : std::vector<uint64_t>());
  if (costs) finder.Follow(encoder.Get());
  const IMatchFinder interface{WindowMatchFinder::Init,    WindowMatchFinder::IndexByte, WindowMatchFinder::Available,
                               WindowMatchFinder::Current, WindowMatchFinder::Matches,   WindowMatchFinder::Skip};
  WatchedProgress progress{{WatchedProgress::Report}, &watch, kLzmaHeaderSize};
  // The finder reaches over the whole window: the dictionary is only written into the header.
  result = SfxLzmaEncodeWithFinder(encoder.Get(), &output.Stream, &interface, &finder,
                                   static_cast<UInt32>(preset_size), progress.Get(), &allocator, &allocator);
  if (result == SZ_ERROR_PROGRESS) return std::nullopt;
  if (result != SZ_OK) ThrowEncoderFailure(result);
  if (costs) costs->Bytes = finder.Costs(output.Bytes.size() - kLzmaHeaderSize);
  return std::move(output.Bytes);
}

std::vector<uint8_t> EncodeLzmaData(std::span<const uint8_t> data, uint32_t largest_dictionary) {
  return *EncodeLzmaData(data, OutputWatch(), largest_dictionary);
}

std::optional<std::vector<uint8_t>> EncodeLzmaData(std::span<const uint8_t> data, const OutputWatch& watch,
                                                   uint32_t largest_dictionary) {
  // Data that the dictionary holds whole is a window with no preset: over a megabyte, the
  // window's own finder takes a small part of the memory of the SDK's binary tree (some twelve
  // times the data) and less time, for packages within a few tenths of a percent of the same
  // size (bench/delta_bench).
  if (data.size() <= largest_dictionary) return EncodeLzmaWindow(data, 0, LzmaLiterals{}, watch);
  if (watch && watch(kLzmaHeaderSize + LeastStreamSize(data.size()))) return std::nullopt;
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 9;
  props.dictSize = largest_dictionary;
  props.reduceSize = data.size() > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UInt32>(data.size());
  props.numThreads = 1;

  // Data that does not compress grows by a little bookkeeping, well within an eighth.
  std::vector<uint8_t> out(kLzmaHeaderSize + data.size() + data.size() / 8 + 1024);
  SizeT written = out.size() - kLzmaHeaderSize;
  SizeT props_size = kLzmaHeaderSize;
  ISzAlloc allocator{Allocate, Release};
  static const uint8_t kNothing = 0;
  WatchedProgress progress{{WatchedProgress::Report}, &watch, kLzmaHeaderSize};
  const SRes result = LzmaEncode(out.data() + kLzmaHeaderSize, &written, data.empty() ? &kNothing : data.data(),
                                 data.size(), &props, out.data(), &props_size, 0, progress.Get(), &allocator, &allocator);
  if (result == SZ_ERROR_PROGRESS) return std::nullopt;
  if (result != SZ_OK || props_size != kLzmaHeaderSize) ThrowEncoderFailure(result);
  out.resize(kLzmaHeaderSize + written);
  return out;
}

}  // namespace sfx
