// Reading an undo record that an earlier run left: apart from the writing and the put back, so
// that the installer, which only puts back what it has just written, does not carry it.
#include <algorithm>
#include <vector>

#include "engine/undo_record.h"

namespace sfx {
namespace {

// Checked in pieces of this many bytes, a multiple of the checksum's word.
constexpr std::size_t kPiece = std::size_t{1} << 18;

uint64_t Load(std::span<const uint8_t> bytes, std::size_t at, std::size_t count) {
  uint64_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

}  // namespace

std::optional<UndoHeader> ReadUndoRecord(RandomAccessFile& record) {
  const uint64_t length = record.Length();
  if (length < kUndoHeaderSize + kUndoStretchHeaderSize + kUndoChecksumSize) return std::nullopt;
  const uint64_t end = length - kUndoChecksumSize;
  std::vector<uint8_t> buffer(kPiece);
  uint32_t sum = UndoChecksum({});
  for (uint64_t at = 0; at < end; at += kPiece) {
    const auto piece = std::span(buffer).first(static_cast<std::size_t>(std::min<uint64_t>(kPiece, end - at)));
    record.ReadAt(at, piece);
    sum = UndoChecksum(piece, sum);
  }
  record.ReadAt(end, std::span(buffer).first(kUndoChecksumSize));
  if (Load(buffer, 0, kUndoChecksumSize) != sum) return std::nullopt;
  record.ReadAt(0, std::span(buffer).first(kUndoHeaderSize));
  if (!std::equal(kUndoMagic, kUndoMagic + 8, buffer.begin())) return std::nullopt;
  return UndoHeader{.Length = Load(buffer, 8, 8), .Index = Load(buffer, 16, 8),
                    .Volume = static_cast<uint32_t>(Load(buffer, 24, 4))};
}

}  // namespace sfx
