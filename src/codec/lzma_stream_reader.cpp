#include "codec/lzma_stream_reader.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "codec/damaged_data.h"
#include "codec/lzma_data.h"

namespace sfx {

LzmaStreamReader::LzmaStreamReader(std::span<const uint8_t> stored, uint64_t decoded_size, uint32_t largest_window)
    : decoded_size_(decoded_size) {
  // An empty stream is stored as nothing at all.
  if (decoded_size == 0) {
    if (!stored.empty()) ThrowDamagedData();
    return;
  }
  if (stored.size() < kLzmaHeaderSize) ThrowDamagedData();
  // Literal context and position bits of more than 4 together, which LZMA2 does not allow
  // either, would make the tables grow to megabytes.
  const unsigned properties = stored[0];
  if (properties < 9 * 5 * 5 && properties % 9 + properties / 9 % 5 > 4) ThrowDamagedData();
  decoder_ = std::make_unique<LzmaDecoderState>(stored.first(kLzmaHeaderSize));
  CLzmaDec& state = decoder_->State();
  // Every distance in the stream is below both the dictionary size and what has been decoded
  // so far, so a window of the smaller of the two serves.
  const uint64_t window = std::min<uint64_t>(state.prop.dicSize, std::max<uint64_t>(decoded_size, 1));
  if (window > largest_window) ThrowDamagedData();
  window_size_ = static_cast<std::size_t>(window);
  OutOfMemoryAsError([&] { window_ = std::make_unique_for_overwrite<uint8_t[]>(window_size_); });
  decoder_->Start(window_.get(), window_size_);
  input_ = stored.subspan(kLzmaHeaderSize);
}

void LzmaStreamReader::Read(std::span<uint8_t> out) {
  if (out.size() > Remaining()) ThrowDamagedData();
  while (!out.empty()) {
    CLzmaDec& state = decoder_->State();
    if (read_position_ == state.dicPos) DecodeMore();
    const std::size_t piece = std::min(out.size(), state.dicPos - read_position_);
    std::memcpy(out.data(), window_.get() + read_position_, piece);
    read_position_ += piece;
    handed_out_ += piece;
    out = out.subspan(piece);
  }
}

void LzmaStreamReader::DecodeMore() {
  // Called once everything decoded has been handed out: the new piece is all there is to read.
  const std::span<const uint8_t> piece = decoder_->DecodePiece(input_, decoded_size_ - decoded_);
  read_position_ = static_cast<std::size_t>(piece.data() - window_.get());
  decoded_ += piece.size();
}

void LzmaStreamReader::CheckAllRead() const {
  if (Remaining() != 0) ThrowDamagedData();
}

}  // namespace sfx
