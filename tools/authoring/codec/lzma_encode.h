#pragma once
// Compresses item data into the form the installer decodes (codec/lzma_data.h): the five
// property bytes, then the LZMA stream without an end mark.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "authoring/codec/output_watch.h"
#include "authoring/codec/window_match_finder.h"

namespace sfx {

inline constexpr uint32_t kLzmaDictionary = 32u << 20;

// Data compressed at the strongest setting, with a dictionary no larger than Data needs and at
// most LargestDictionary (32 MB keeps the encoder within a few hundred megabytes, and the
// installer's window as small).
std::vector<uint8_t> EncodeLzmaData(std::span<const uint8_t> data, uint32_t largest_dictionary = kLzmaDictionary);

// The same, asking Watch about the output (the property bytes included) after every 32 KB of
// data, and before anything with the least size that data of this size can come to: nothing
// once Watch stops it.
std::optional<std::vector<uint8_t>> EncodeLzmaData(std::span<const uint8_t> data, const OutputWatch& watch,
                                                   uint32_t largest_dictionary = kLzmaDictionary);

// The literal coder's settings: context bits of the previous byte (lc) and of the position
// (lp), and the position bits of the other symbols (pb).
struct LzmaLiterals {
  int ContextBits = 3;
  int PositionBits = 0;
  int StatePositionBits = 2;
};

// Data compressed at level 9 after Preset, which the decoder must have in its
// window before the data (DecodeLzmaDataTo with a preset): the data's matches may reach into
// it. The dictionary holds Preset and Data together; fails when that is more than
// kLargestLzmaWindow.
std::vector<uint8_t> EncodeLzmaAfter(std::span<const uint8_t> preset, std::span<const uint8_t> data,
                                     const LzmaLiterals& literals = {});
// The same, asking Watch as EncodeLzmaData does once the coding of Data has begun (the encoder
// first passes over Preset, which makes no output): nothing once it stops the encoder.
std::optional<std::vector<uint8_t>> EncodeLzmaAfter(std::span<const uint8_t> preset, std::span<const uint8_t> data,
                                                    const LzmaLiterals& literals, const OutputWatch& watch);
// The same for a preset and data that each come in pieces, one after another (the files of a
// solid block), without joining them first: the encoder copies them into its window anyway.
std::optional<std::vector<uint8_t>> EncodeLzmaAfter(std::span<const std::span<const uint8_t>> preset_pieces,
                                                    std::span<const std::span<const uint8_t>> data_pieces,
                                                    const LzmaLiterals& literals, const OutputWatch& watch);

// What coding each part of the data cost: the bytes of output written while the encoder coded
// it (within the few bytes the range coder holds back), by part.
struct LzmaPartCosts {
  std::vector<uint64_t> Ends;   // where each part but the last ends, in the window, in order
  std::vector<uint64_t> Bytes;  // filled in: one for each part, the last one's up to the end
  // The encoder's fast mode, which takes the longest match it finds instead of weighing every
  // way of coding the next bytes: for costs to compare, not for a stream to keep.
  bool Quick = false;
};

// The same for a window held whole in memory, its first Preset_size bytes the preset and the
// rest the data. Over a megabyte, or with Costs, through the window's own match finder
// (window_match_finder.h) of those Sizes: a fraction of the SDK's memory and time, which copies
// the window and indexes every byte of it. Costs, when given, gets what each of its parts cost.
std::optional<std::vector<uint8_t>> EncodeLzmaWindow(std::span<const uint8_t> window, std::size_t preset_size,
                                                     const LzmaLiterals& literals, const OutputWatch& watch,
                                                     LzmaPartCosts* costs = nullptr, const FinderSizes& sizes = {});

}  // namespace sfx
