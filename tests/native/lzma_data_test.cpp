// Compressed item data: what sfxpack's encoder writes, the installer's decoder gives back, and
// damaged data of every kind is refused with one message, before anything larger than the
// declared size is allocated.
#include <gtest/gtest.h>

#include <random>

#include "authoring/codec/lzma_encode.h"
#include "codec/item_refusal.h"
#include "codec/lzma_data.h"
#include "common/failure_message.h"
#include "common/largest_allocation.h"
#include "package/item_data.h"

namespace sfx {
namespace {

constexpr const char* kDamaged = "The update data is damaged";

std::vector<uint8_t> Sample(std::size_t size, bool compressible) {
  std::vector<uint8_t> bytes(size);
  std::mt19937 random(static_cast<unsigned>(size));
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = compressible ? static_cast<uint8_t>("program text "[i % 13] + (i / 997) % 3)
                            : static_cast<uint8_t>(random());
  }
  return bytes;
}

std::vector<uint8_t> Decode(std::span<const uint8_t> stored, std::size_t decoded_size) {
  const DecodedBytes decoded = DecodeLzmaData(stored, decoded_size);
  return {decoded.View().begin(), decoded.View().end()};
}

// The pieces the streaming decoder hands out, joined; Pieces counts them.
std::vector<uint8_t> DecodeStreamed(std::span<const uint8_t> stored, std::size_t decoded_size, int* pieces = nullptr) {
  std::vector<uint8_t> joined;
  DecodeLzmaDataTo(stored, decoded_size, [&](std::span<const uint8_t> piece) {
    joined.insert(joined.end(), piece.begin(), piece.end());
    if (pieces != nullptr) ++*pieces;
  });
  return joined;
}

// The failure of the whole decoder, which the streaming one must give as well.
std::string DecodeFailure(std::span<const uint8_t> stored, std::size_t decoded_size) {
  const std::string streamed = FailureMessage([&] { DecodeStreamed(stored, decoded_size); });
  const std::string whole = FailureMessage([&] { DecodeLzmaData(stored, decoded_size); });
  EXPECT_EQ(streamed, whole);
  return whole;
}

TEST(LzmaData, WhatTheEncoderWritesDecodesToTheSameBytes) {
  for (std::size_t size : {0u, 1u, 4096u, 100000u}) {
    for (bool compressible : {true, false}) {
      const std::vector<uint8_t> plain = Sample(size, compressible);
      const std::vector<uint8_t> stored = EncodeLzmaData(plain);
      EXPECT_EQ(Decode(stored, plain.size()), plain) << size << " " << compressible;
      EXPECT_EQ(DecodeStreamed(stored, plain.size()), plain) << size << " " << compressible;
      if (compressible && size >= 4096) {
        EXPECT_LT(stored.size(), plain.size() / 10) << size;
      }
    }
  }
}

// Data larger than its dictionary is decoded through a window that wraps around many times;
// nothing larger than the window is held.
TEST(LzmaData, StreamedDataLargerThanItsDictionaryComesInPieces) {
  const std::vector<uint8_t> plain = Sample(200000, true);
  const std::vector<uint8_t> stored = EncodeLzmaData(plain, 4096);
  int pieces = 0;
  EXPECT_EQ(DecodeStreamed(stored, plain.size(), &pieces), plain);
  EXPECT_GE(pieces, 200000 / 4096);
  EXPECT_EQ(Decode(stored, plain.size()), plain);
  EXPECT_EQ(DecodeFailure(stored, plain.size() + 1), kDamaged);
  EXPECT_EQ(DecodeFailure(std::span(stored).first(stored.size() - 2), plain.size()), kDamaged);
}

TEST(LzmaData, AStreamedWindowLargerThanTheLimitIsRefused) {
  const std::vector<uint8_t> plain = Sample(1000, true);
  std::vector<uint8_t> stored = EncodeLzmaData(plain);
  stored[1] = stored[2] = stored[3] = stored[4] = 0xFF;
  // The window is the decoded size here, however large the header's dictionary.
  EXPECT_EQ(DecodeStreamed(stored, plain.size()), plain);
  EXPECT_EQ(FailureMessage([&] { DecodeStreamed(stored, std::size_t{kLargestLzmaWindow} + 1); }), kDamaged);
}

TEST(LzmaData, DataCutAnywhereIsDamaged) {
  const std::vector<uint8_t> plain = Sample(3000, false);
  const std::vector<uint8_t> stored = EncodeLzmaData(plain);
  for (std::size_t cut = 0; cut < stored.size(); ++cut) {
    EXPECT_EQ(DecodeFailure(std::span(stored).first(cut), plain.size()), kDamaged) << cut;
  }
}

TEST(LzmaData, ADecodedSizeThatIsNotTheStreamsIsDamaged) {
  const std::vector<uint8_t> plain = Sample(5000, true);
  const std::vector<uint8_t> stored = EncodeLzmaData(plain);
  EXPECT_EQ(DecodeFailure(stored, plain.size() - 1), kDamaged);
  EXPECT_EQ(DecodeFailure(stored, plain.size() + 1), kDamaged);
  EXPECT_EQ(DecodeFailure(stored, 0), kDamaged);
  EXPECT_EQ(DecodeFailure(stored, kLargestItemData + 1), kDamaged) << "larger than any item";
  std::vector<uint8_t> longer = stored;
  longer.push_back(0);
  EXPECT_EQ(DecodeFailure(longer, plain.size()), kDamaged) << "a byte after the stream's end";
}

TEST(LzmaData, BadHeadersAndFlippedBytesAreDamagedNeverACrash) {
  const std::vector<uint8_t> plain = Sample(2000, true);
  const std::vector<uint8_t> stored = EncodeLzmaData(plain);
  std::vector<uint8_t> bad_properties = stored;
  bad_properties[0] = 9 * 5 * 5;  // one past the largest lc/lp/pb
  EXPECT_EQ(DecodeFailure(bad_properties, plain.size()), kDamaged);
  for (std::size_t at = kLzmaHeaderSize; at < stored.size(); ++at) {
    std::vector<uint8_t> flipped = stored;
    flipped[at] ^= 0x5A;
    try {
      // A flip may still decode to some bytes of the right size; it must never read or write
      // out of bounds (the sanitizers watch).
      EXPECT_EQ(Decode(flipped, plain.size()), DecodeStreamed(flipped, plain.size()));
    } catch (const ItemRefusal& refusal) {
      EXPECT_EQ(refusal.English(), kDamaged);
    }
  }
}

TEST(LzmaData, TheHeadersDictionarySizeAllocatesNothing) {
  // A window as large as the address space: the output buffer is the window.
  const std::vector<uint8_t> plain = Sample(10000, true);
  std::vector<uint8_t> stored = EncodeLzmaData(plain);
  stored[1] = stored[2] = stored[3] = stored[4] = 0xFF;
  EXPECT_EQ(Decode(stored, plain.size()), plain);
}

TEST(ItemData, StoredDataIsTheItemsOwnAndCompressedDataIsDecoded) {
  const std::vector<uint8_t> plain = Sample(3000, true);
  const std::vector<uint8_t> stored = EncodeLzmaData(plain);
  TFileItem as_is{.Action = ActionReplaceFile, .Data = plain, .DataSize = static_cast<int32_t>(plain.size())};
  PlainItem same(as_is);
  EXPECT_EQ(same.Item().Data.data(), plain.data());

  TFileItem compressed{.Action = ActionReplaceFile, .Data = stored, .DataSize = static_cast<int32_t>(stored.size()),
                       .Codec = kCodecLzma, .DecodedSize = static_cast<int32_t>(plain.size())};
  PlainItem decoded(compressed);
  EXPECT_EQ(std::vector<uint8_t>(decoded.Item().Data.begin(), decoded.Item().Data.end()), plain);
  EXPECT_EQ(decoded.Item().DataSize, static_cast<int32_t>(plain.size()));
  EXPECT_EQ(decoded.Item().Codec, kCodecStored);
}

TEST(ItemData, UnknownCodecsAndNegativeSizesAreRefused) {
  const std::vector<uint8_t> stored = EncodeLzmaData(Sample(100, true));
  const struct {
    int32_t Codec;
    int32_t DecodedSize;
    const char* Message;
  } cases[] = {
      {2, 100, "The update data is compressed in a way this installer does not know"},
      {-1, 100, "The update data is compressed in a way this installer does not know"},
      {kCodecLzma, -1, kDamaged},
  };
  for (const auto& c : cases) {
    TFileItem item{.Data = stored, .DataSize = static_cast<int32_t>(stored.size()), .Codec = c.Codec, .DecodedSize = c.DecodedSize};
    EXPECT_EQ(FailureMessage([&] { PlainItem plain(item); }), c.Message) << c.Codec << " " << c.DecodedSize;
  }
}

// The actions of byte and resource patches hold their data whole: such data larger than
// kLargestPatchData, stored or once decoded, is refused before anything is allocated for it.
// A replacement streams its data and may be larger.
TEST(ItemData, PatchDataLargerThanTheLimitIsRefusedBeforeItIsDecoded) {
  const std::vector<uint8_t> stored_bytes(kLargestPatchData + 1);
  const std::vector<uint8_t> compressed = EncodeLzmaData(Sample(100, true));
  const int32_t limit = static_cast<int32_t>(kLargestPatchData);
  const struct {
    const char* Name;
    int32_t Action;
    int32_t Codec;
    int32_t Size;  // DataSize when stored, DecodedSize when compressed
    const char* Message;
  } cases[] = {
      {"byte patch of the limit", ActionBytePatch, kCodecStored, limit, ""},
      {"byte patch over the limit", ActionBytePatch, kCodecStored, limit + 1, kDamaged},
      {"resource patch over the limit", ActionResourcePatch, kCodecStored, limit + 1, kDamaged},
      {"byte patch decoded over the limit", ActionBytePatch, kCodecLzma, limit + 1, kDamaged},
      {"resource patch decoded over the limit", ActionResourcePatch, kCodecLzma, limit + 1, kDamaged},
      {"replacement over the limit", ActionReplaceFile, kCodecStored, limit + 1, ""},
  };
  for (const auto& c : cases) {
    TFileItem item{.Action = c.Action, .Codec = c.Codec};
    if (c.Codec == kCodecStored) {
      item.Data = std::span(stored_bytes).first(static_cast<std::size_t>(c.Size));
      item.DataSize = c.Size;
    } else {
      item.Data = compressed;
      item.DataSize = static_cast<int32_t>(compressed.size());
      item.DecodedSize = c.Size;
    }
    std::string failure;
    const std::size_t largest =
        LargestAllocation([&] { failure = FailureMessage([&] { PlainItem plain(item); }); });
    EXPECT_EQ(failure, c.Message) << c.Name;
    EXPECT_LT(largest, 1u << 20) << c.Name;
  }
}

}  // namespace
}  // namespace sfx
