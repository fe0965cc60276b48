#include "codec/copy_add_delta.h"

#include <algorithm>
#include <memory>

#include "base/byte_sink.h"
#include "base/error.h"
#include "base/little_endian.h"
#include "codec/damaged_data.h"
#include "codec/lzma_stream_reader.h"

namespace sfx {
namespace {

constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kStepSize = 24;
constexpr std::size_t kPieceSize = 64 << 10;

uint64_t GetU64(std::span<const uint8_t> bytes, std::size_t offset) {
  return uint64_t{GetU32(bytes, offset + 4)} << 32 | GetU32(bytes, offset);
}

// The new file's bytes gathered into pieces for the sink.
class PieceWriter {
 public:
  explicit PieceWriter(ByteSink sink) : sink_(sink) {
    OutOfMemoryAsError([&] { piece_ = std::make_unique_for_overwrite<uint8_t[]>(kPieceSize); });
  }

  // Room for the next bytes: at least one byte and at most Wanted.
  std::span<uint8_t> Room(uint64_t wanted) {
    if (filled_ == kPieceSize) Flush();
    return {piece_.get() + filled_, static_cast<std::size_t>(std::min<uint64_t>(kPieceSize - filled_, wanted))};
  }
  void Commit(std::size_t count) { filled_ += count; }

  void Flush() {
    if (filled_ != 0) sink_(std::span<const uint8_t>(piece_.get(), filled_));
    filled_ = 0;
  }

 private:
  const ByteSink sink_;
  std::unique_ptr<uint8_t[]> piece_;
  std::size_t filled_ = 0;
};

// The byte differences of the copies, out of their zero-run form.
class DifferenceReader {
 public:
  // Count: the bytes all steps copy.
  DifferenceReader(LzmaStreamReader& stream, uint64_t count) : stream_(stream), left_(count) {}

  uint64_t Remaining() const { return left_; }

  // Fills Out, which the caller has checked against Remaining().
  void Read(std::span<uint8_t> out) {
    left_ -= out.size();
    while (!out.empty()) {
      if (zeros_ == 0) {
        const uint8_t byte = NextByte();
        if (byte != 0) {
          out[0] = byte;
          out = out.subspan(1);
          continue;
        }
        // A run longer than the copies leaves zeros over, which CheckAllRead refuses.
        zeros_ = RunLength();
      }
      const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(zeros_, out.size()));
      std::fill_n(out.data(), count, uint8_t{0});
      out = out.subspan(count);
      zeros_ -= count;
    }
  }

  // Raises "The update data is damaged" unless every difference has been read.
  void CheckAllRead() const {
    if (left_ != 0 || zeros_ != 0) ThrowDamagedData();
    stream_.CheckAllRead();
  }

 private:
  uint8_t NextByte() {
    uint8_t byte;
    stream_.Read({&byte, 1});
    return byte;
  }

  uint64_t RunLength() {
    uint64_t less_one = 0;
    for (int shift = 0; shift < 63; shift += 7) {
      const uint8_t byte = NextByte();
      less_one |= uint64_t{byte & 0x7Fu} << shift;
      if ((byte & 0x80) == 0) return less_one + 1;
    }
    ThrowDamagedData();
  }

  LzmaStreamReader& stream_;
  uint64_t left_;
  // Zeros of the current run not yet given out.
  uint64_t zeros_ = 0;
};

// Stream number Index of the body: its stored bytes, taken off the front of Rest, and its
// decoded size.
LzmaStreamReader OpenStream(std::span<const uint8_t> header, int index, std::span<const uint8_t>& rest) {
  const uint64_t stored_size = GetU64(header, 16 * index);
  const uint64_t decoded_size = GetU64(header, 16 * index + 8);
  if (stored_size > rest.size()) ThrowDamagedData();
  const std::span<const uint8_t> stored = rest.first(static_cast<std::size_t>(stored_size));
  rest = rest.subspan(stored.size());
  return LzmaStreamReader(stored, decoded_size, kLargestDeltaWindow);
}

}  // namespace

void ApplyCopyAddDelta(std::span<const uint8_t> old, std::span<const uint8_t> body, uint64_t new_size,
                       ByteSink sink) {
  if (body.size() < kHeaderSize) ThrowDamagedData();
  const std::span<const uint8_t> header = body.first(kHeaderSize);
  std::span<const uint8_t> rest = body.subspan(kHeaderSize);
  LzmaStreamReader control = OpenStream(header, 0, rest);
  LzmaStreamReader difference_runs = OpenStream(header, 1, rest);
  LzmaStreamReader added = OpenStream(header, 2, rest);
  if (!rest.empty()) ThrowDamagedData();
  // Every byte of the new file is either copied or added; and as each step makes a byte at
  // least (below), a control stream longer than that is work without output.
  if (added.Remaining() > new_size) ThrowDamagedData();
  if (control.Remaining() % kStepSize != 0 || control.Remaining() / kStepSize > new_size) ThrowDamagedData();
  DifferenceReader difference(difference_runs, new_size - added.Remaining());

  PieceWriter writer(sink);
  uint64_t old_position = 0;
  while (control.Remaining() != 0) {
    uint8_t step_bytes[kStepSize];
    control.Read(step_bytes);
    const std::span<const uint8_t> step(step_bytes);
    const uint64_t move = GetU64(step, 0);
    uint64_t copy_length = GetU64(step, 8);
    uint64_t add_length = GetU64(step, 16);
    // A step that makes nothing would let a delta spend the decoder's time on steps alone.
    if (copy_length == 0 && add_length == 0) ThrowDamagedData();

    // The move in unsigned arithmetic: a backward move is the two's complement of its length.
    if (move >> 63) {
      const uint64_t back = 0 - move;
      if (back > old_position) ThrowDamagedData();
      old_position -= back;
    } else {
      if (move > old.size() - old_position) ThrowDamagedData();
      old_position += move;
    }

    if (copy_length > old.size() - old_position || copy_length > difference.Remaining()) ThrowDamagedData();
    while (copy_length != 0) {
      const std::span<uint8_t> room = writer.Room(copy_length);
      difference.Read(room);
      const uint8_t* from = old.data() + old_position;
      for (std::size_t i = 0; i < room.size(); ++i) room[i] = static_cast<uint8_t>(room[i] + from[i]);
      writer.Commit(room.size());
      old_position += room.size();
      copy_length -= room.size();
    }

    if (add_length > added.Remaining()) ThrowDamagedData();
    while (add_length != 0) {
      const std::span<uint8_t> room = writer.Room(add_length);
      added.Read(room);
      writer.Commit(room.size());
      add_length -= room.size();
    }
  }
  // All steps read; the copies and additions must have used up their streams, which makes
  // exactly NewSize bytes.
  difference.CheckAllRead();
  added.CheckAllRead();
  writer.Flush();
}

}  // namespace sfx
