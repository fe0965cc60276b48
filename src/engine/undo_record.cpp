#include "engine/undo_record.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/error.h"

namespace sfx {
namespace {

constexpr std::size_t kHeaderSize = kUndoHeaderSize;
constexpr std::size_t kStretchHeaderSize = kUndoStretchHeaderSize;
constexpr std::size_t kChecksumSize = kUndoChecksumSize;
constexpr std::size_t kLargestStretch = std::size_t{1} << 16;
// Single bytes of one entry lie within this many bytes past its offset, and are at most as
// many.
constexpr std::size_t kSinglesReach = std::size_t{1} << 16;
constexpr std::size_t kSingleSize = 3;
// Records are written in pieces of about this many bytes.
constexpr std::size_t kPiece = std::size_t{1} << 18;

uint64_t Load(const uint8_t* bytes, std::size_t count) {
  uint64_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

void Store(uint8_t* bytes, uint64_t value, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The record on its way out: gathered in a buffer, written in pieces of whole checksum words,
// summed as it goes. Single bytes gather in an open entry, which is closed (its count filled
// in) before anything else is added or written.
class RecordOut final : public StretchSink {
 public:
  explicit RecordOut(RandomAccessFile& file)
      : file_(file), buffer_(kPiece + kStretchHeaderSize + std::max(kLargestStretch, kSingleSize * kSinglesReach) + 64) {}

  void Save(uint64_t offset, std::span<const uint8_t> bytes) override {
    if (bytes.size() == 1) {
      SaveSingle(offset, bytes[0]);
      return;
    }
    std::memcpy(Add(offset, bytes.size()).data(), bytes.data(), bytes.size());
    Added();
  }
  // A stretch of Size bytes at Offset, to be filled before Added.
  std::span<uint8_t> Add(uint64_t offset, std::size_t size) {
    CloseSingles();
    Store(&buffer_[used_], offset, 8);
    Store(&buffer_[used_ + 8], size, 4);
    const std::span<uint8_t> room(&buffer_[used_ + kStretchHeaderSize], size);
    used_ += kStretchHeaderSize + size;
    return room;
  }
  void Added() {
    if (used_ >= kPiece) Spill(false);
  }
  uint8_t* Header() { return buffer_.data(); }
  // The end mark, the checksum and whatever is left.
  void Finish() {
    CloseSingles();
    std::fill_n(&buffer_[used_], kStretchHeaderSize, uint8_t{0});
    used_ += kStretchHeaderSize;
    Spill(true);
  }

 private:
  void SaveSingle(uint64_t offset, uint8_t byte) {
    if (singles_ == 0 || offset < singles_base_ || offset - singles_base_ >= kSinglesReach || singles_ == kSinglesReach) {
      CloseSingles();
      Added();
      singles_base_ = offset & ~uint64_t{kSinglesReach - 1};
      singles_at_ = used_;
      Store(&buffer_[used_], singles_base_, 8);
      used_ += kStretchHeaderSize;
    }
    Store(&buffer_[used_], offset - singles_base_, 2);
    buffer_[used_ + 2] = byte;
    used_ += kSingleSize;
    ++singles_;
  }
  void CloseSingles() {
    if (singles_ == 0) return;
    Store(&buffer_[singles_at_ + 8], kUndoSingles | singles_, 4);
    singles_ = 0;
  }
  // Writes what is gathered: all of it, with the checksum, when it is the Last; else its whole
  // words, the rest (fewer than 4 bytes) moved to the front.
  void Spill(bool last) {
    std::size_t count = last ? used_ : used_ & ~std::size_t{3};
    sum_ = UndoChecksum(std::span(buffer_).first(count), sum_);
    if (last) {
      Store(&buffer_[count], sum_, kChecksumSize);
      count += kChecksumSize;
    }
    file_.WriteAt(written_, std::span(buffer_).first(count));
    written_ += count;
    used_ -= std::min(used_, count);
    std::memmove(buffer_.data(), buffer_.data() + count, used_);
  }

  RandomAccessFile& file_;
  std::vector<uint8_t> buffer_;
  std::size_t used_ = kHeaderSize;
  uint64_t written_ = 0;
  uint32_t sum_ = UndoChecksum({});
  // The open entry of single bytes: where it starts in the buffer, its offset, its count.
  std::size_t singles_at_ = 0;
  uint64_t singles_base_ = 0;
  uint32_t singles_ = 0;
};

}  // namespace

uint32_t UndoChecksum(std::span<const uint8_t> bytes, uint32_t sum) {
  for (std::size_t at = 0; at < bytes.size(); at += 4) {
    const auto word = static_cast<uint32_t>(Load(bytes.data() + at, std::min<std::size_t>(4, bytes.size() - at)));
    sum = (sum ^ word) * 16777619u;
  }
  return sum;
}

void WriteUndoRecord(RandomAccessFile& target, const BytePatch& patch, PagedPatch& pages, UndoHeader header,
                     RandomAccessFile& record) {
  header.Length = target.Length();
  RecordOut out(record);
  uint8_t* fields = out.Header();
  std::memcpy(fields, kUndoMagic, 8);
  Store(fields + 8, header.Length, 8);
  Store(fields + 16, header.Index, 8);
  Store(fields + 24, header.Volume, 4);
  const uint64_t kept = std::min<uint64_t>(patch.NewLength, header.Length);
  pages.ForEachOverwritten(target, kept, out);
  // What the new length cuts off.
  for (uint64_t at = kept; at < header.Length; at += kLargestStretch) {
    target.ReadAt(at, out.Add(at, static_cast<std::size_t>(std::min<uint64_t>(kLargestStretch, header.Length - at))));
    out.Added();
  }
  out.Finish();
}

void PutBack(RandomAccessFile& record, RandomAccessFile& target) {
  // The entry's bytes, then (for single bytes) the file's bytes that they lie in.
  std::vector<uint8_t> buffer(kSingleSize * kSinglesReach + kSinglesReach);
  record.ReadAt(0, std::span(buffer).first(kHeaderSize));
  const uint64_t length = Load(&buffer[8], 8);
  if (target.Length() != length) target.SetLength(length);
  for (uint64_t at = kHeaderSize;;) {
    record.ReadAt(at, std::span(buffer).first(kStretchHeaderSize));
    at += kStretchHeaderSize;
    const uint64_t offset = Load(buffer.data(), 8);
    const auto size = static_cast<uint32_t>(Load(&buffer[8], 4));
    if (size == 0) return;
    const bool singles = (size & kUndoSingles) != 0;
    const std::size_t count = size & ~kUndoSingles;
    const std::size_t bytes_size = singles ? kSingleSize * count : count;
    if (count > (singles ? kSinglesReach : kLargestStretch) || (singles && offset >= length)) ThrowStreamReadError();
    const auto bytes = std::span(buffer).first(bytes_size);
    record.ReadAt(at, bytes);
    at += bytes_size;
    if (!singles) {
      target.WriteAt(offset, bytes);
      continue;
    }
    const auto page = std::span(buffer).subspan(bytes_size, static_cast<std::size_t>(std::min<uint64_t>(kSinglesReach, length - offset)));
    target.ReadAt(offset, page);
    for (std::size_t k = 0; k < bytes_size; k += kSingleSize) {
      const auto place = static_cast<std::size_t>(Load(&bytes[k], 2));
      if (place >= page.size()) ThrowStreamReadError();
      page[place] = bytes[k + 2];
    }
    target.WriteAt(offset, page);
  }
}

}  // namespace sfx
