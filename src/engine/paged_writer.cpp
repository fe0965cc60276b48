#include "engine/paged_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "base/error.h"

namespace sfx {
namespace {

uint64_t EndOf(const BytePatchRecord& record) { return uint64_t{record.Offset} + record.Bytes.size(); }

// The part of one record that falls into one page, packed into 4 bytes so that sorting a
// million of them moves little memory: a single byte carries its position in the page and its
// value, a longer part the index of its bytes in a side table.
constexpr uint32_t kLongPiece = 0x80000000u;
constexpr std::size_t kMaxPageSize = std::size_t{1} << 16;  // a position in the page fits 16 bits

uint32_t BytePiece(uint32_t in_page, uint8_t value) { return (in_page << 8) | value; }

struct LongPiece {
  uint32_t InPage = 0;
  uint32_t Length = 0;
  const uint8_t* Bytes = nullptr;
};

}  // namespace

void WriteRecordsPaged(RandomAccessFile& file, const BytePatch& patch, std::size_t page_size) {
  if (patch.RecordCount == 0 || patch.RecordsEnd == 0) return;  // nothing to write
  if (!std::has_single_bit(page_size) || page_size > kMaxPageSize) throw Error("Invalid page size");
  // Pages are a power of two: a shift instead of a division for every record.
  const int shift = std::countr_zero(page_size);
  const uint64_t page_bytes = page_size;  // file positions are 64-bit even where size_t is not
  const uint64_t original_length = file.Length();
  const uint64_t final_length = std::max(original_length, patch.RecordsEnd);

  // A stable counting sort puts the pieces into page order, keeping patch order inside each
  // page: first count the pieces per page, then place them. The count table has one slot per
  // page up to the highest one touched: at most 65537 with 64 KiB pages.
  std::vector<uint32_t> start(static_cast<std::size_t>((patch.RecordsEnd - 1) >> shift) + 2);
  // Single-byte records, by far the most common, get loops of their own over the raw record
  // data: a tight loop keeps its counters in registers.
  const bool single_bytes = patch.PatchMode == kPatchModeBytes;
  const uint8_t* const records = patch.RecordData.data();
  const std::size_t record_bytes = single_bytes ? std::size_t{patch.RecordCount} * kByteRecordSize : 0;
  if (single_bytes) {
    for (std::size_t at = 0; at < record_bytes; at += kByteRecordSize) {
      ++start[(byte_patch_detail::LoadU32(records + at) >> shift) + 1];
    }
  } else {
    patch.ForEachRecord([&](const BytePatchRecord& record) {
      const auto last_page = static_cast<std::size_t>((EndOf(record) - 1) >> shift);
      for (auto page = static_cast<std::size_t>(record.Offset >> shift); page <= last_page; ++page) ++start[page + 1];
    });
  }
  for (std::size_t page = 1; page < start.size(); ++page) start[page] += start[page - 1];

  // Every slot is written before it is read: no need to clear four bytes a piece first.
  auto pieces = std::make_unique_for_overwrite<uint32_t[]>(start.back());
  std::vector<LongPiece> long_pieces;
  std::vector<uint32_t> next(start.begin(), start.end() - 1);
  if (single_bytes) {
    const uint32_t in_page_mask = static_cast<uint32_t>(page_bytes - 1);
    for (std::size_t at = 0; at < record_bytes; at += kByteRecordSize) {
      const uint32_t offset = byte_patch_detail::LoadU32(records + at);
      pieces[next[offset >> shift]++] = BytePiece(offset & in_page_mask, records[at + 4]);
    }
  } else {
    patch.ForEachRecord([&](const BytePatchRecord& record) {
      uint64_t from = record.Offset;
      const uint64_t end = EndOf(record);
      while (from < end) {
        const uint64_t page = from >> shift;
        const uint64_t to = std::min(end, (page + 1) << shift);
        uint32_t& piece = pieces[next[static_cast<std::size_t>(page)]++];
        const auto in_page = static_cast<uint32_t>(from & (page_bytes - 1));
        const uint8_t* bytes = record.Bytes.data() + (from - record.Offset);
        if (to - from == 1) {
          piece = BytePiece(in_page, *bytes);
        } else {
          piece = kLongPiece | static_cast<uint32_t>(long_pieces.size());
          long_pieces.push_back({.InPage = in_page, .Length = static_cast<uint32_t>(to - from), .Bytes = bytes});
        }
        from = to;
      }
    });
  }

  std::vector<uint8_t> buffer(page_size);
  for (std::size_t index = 0; index + 1 < start.size(); ++index) {
    if (start[index] == start[index + 1]) continue;
    const uint64_t page_begin = uint64_t{index} << shift;
    const uint64_t page_end = std::min(page_begin + page_bytes, final_length);
    const std::size_t size = static_cast<std::size_t>(page_end - page_begin);
    const std::size_t present =
        page_begin < original_length ? static_cast<std::size_t>(std::min(page_end, original_length) - page_begin) : 0;
    std::span<uint8_t> page(buffer.data(), size);
    if (present > 0) file.ReadAt(page_begin, page.first(present));
    std::fill(page.begin() + static_cast<std::ptrdiff_t>(present), page.end(), uint8_t{0});
    for (uint32_t k = start[index]; k < start[index + 1]; ++k) {
      const uint32_t piece = pieces[k];
      if ((piece & kLongPiece) == 0) {
        page[piece >> 8] = static_cast<uint8_t>(piece);
      } else {
        const LongPiece& run = long_pieces[piece & ~kLongPiece];
        std::memcpy(page.data() + run.InPage, run.Bytes, run.Length);
      }
    }
    file.WriteAt(page_begin, page);
  }
}

}  // namespace sfx
