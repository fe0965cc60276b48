#include "engine/paged_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace sfx {
namespace {

uint64_t EndOf(const BytePatchRecord& record) { return uint64_t{record.Offset} + record.Bytes.size(); }

// The part of one record that falls into one page, packed into 4 bytes so that sorting a
// million of them moves little memory: a single byte carries its position in the page and its
// value, a longer part the index of its bytes in a side table.
constexpr uint32_t kLongPiece = 0x80000000u;

uint32_t BytePiece(uint32_t in_page, uint8_t value) { return (in_page << 8) | value; }

}  // namespace

// A stable counting sort puts the pieces into page order, keeping patch order inside each page:
// first count the pieces per page, then place them. The count table has one slot per page up
// to the highest one touched: at most 65537 with 64 KiB pages.
PagedPatch::PagedPatch(const BytePatch& patch, std::size_t page_size)
    : shift_(std::countr_zero(page_size)),  // a shift instead of a division for every record
      records_end_(patch.RecordsEnd),
      start_(static_cast<std::size_t>((patch.RecordsEnd + page_size - 1) >> shift_) + 1),
      page_(page_size) {
  const int shift = shift_;
  const uint64_t page_bytes = page_size;  // file positions are 64-bit even where size_t is not
  std::vector<uint32_t>& start = start_;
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
  pieces_ = std::make_unique_for_overwrite<uint32_t[]>(start.back());
  uint32_t* const pieces = pieces_.get();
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
          piece = kLongPiece | static_cast<uint32_t>(long_pieces_.size());
          long_pieces_.push_back({.InPage = in_page, .Length = static_cast<uint32_t>(to - from), .Bytes = bytes});
        }
        from = to;
      }
    });
  }
}

void PagedPatch::Walk(RandomAccessFile& file, StretchSink* sink, uint64_t limit) {
  const uint64_t page_bytes = page_.size();
  const uint64_t original_length = file.Length();
  const uint64_t final_length = sink != nullptr ? limit : std::max(original_length, records_end_);
  for (std::size_t index = 0; index + 1 < start_.size(); ++index) {
    const uint64_t page_begin = uint64_t{index} << shift_;
    if (start_[index] == start_[index + 1] || page_begin >= final_length) continue;
    const uint64_t page_end = std::min(page_begin + page_bytes, final_length);
    const std::size_t size = static_cast<std::size_t>(page_end - page_begin);
    const std::size_t present =
        page_begin < original_length ? static_cast<std::size_t>(std::min(page_end, original_length) - page_begin) : 0;
    std::span<uint8_t> page(page_.data(), size);
    if (present > 0) file.ReadAt(page_begin, page.first(present));
    std::fill(page.begin() + static_cast<std::ptrdiff_t>(present), page.end(), uint8_t{0});
    ApplyPieces(index, page_begin, page, sink);
    if (sink == nullptr) file.WriteAt(page_begin, page);
  }
}

void PagedPatch::ApplyPieces(std::size_t index, uint64_t page_begin, std::span<uint8_t> page, StretchSink* sink) const {
  const std::size_t size = page.size();
  for (uint32_t k = start_[index]; k < start_[index + 1]; ++k) {
    const uint32_t piece = pieces_[k];
    if ((piece & kLongPiece) == 0) {
      const uint32_t in_page = piece >> 8;
      if (sink == nullptr) {
        page[in_page] = static_cast<uint8_t>(piece);
      } else if (in_page < size) {
        sink->Save(page_begin + in_page, page.subspan(in_page, 1));
      }
    } else {
      const LongPiece& run = long_pieces_[piece & ~kLongPiece];
      if (sink == nullptr) {
        std::memcpy(page.data() + run.InPage, run.Bytes, run.Length);
      } else if (run.InPage < size) {
        const std::size_t below = std::min<std::size_t>(run.Length, size - run.InPage);
        sink->Save(page_begin + run.InPage, page.subspan(run.InPage, below));
      }
    }
  }
}

void PagedPatch::WriteCopy(RandomAccessFile& from, uint64_t length, RandomAccessFile& to, std::size_t piece) {
  const uint64_t page_bytes = page_.size();
  const uint64_t present_end = std::min(from.Length(), length);
  const uint64_t final_length = std::max(length, records_end_);
  std::vector<uint8_t> buffer(static_cast<std::size_t>(std::min<uint64_t>(piece, final_length)));
  for (uint64_t begin = 0; begin < final_length; begin += buffer.size()) {
    const std::span<uint8_t> bytes(buffer.data(), static_cast<std::size_t>(std::min<uint64_t>(buffer.size(), final_length - begin)));
    const std::size_t present = begin < present_end ? static_cast<std::size_t>(std::min<uint64_t>(bytes.size(), present_end - begin)) : 0;
    if (present > 0) from.ReadAt(begin, bytes.first(present));
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(present), bytes.end(), uint8_t{0});
    for (uint64_t page_begin = begin; page_begin < begin + bytes.size(); page_begin += page_bytes) {
      const auto index = static_cast<std::size_t>(page_begin >> shift_);
      if (index + 1 >= start_.size()) break;  // no record reaches this far
      const auto at = static_cast<std::size_t>(page_begin - begin);
      ApplyPieces(index, page_begin, bytes.subspan(at, std::min<std::size_t>(page_.size(), bytes.size() - at)), nullptr);
    }
    to.WriteAt(begin, bytes);
  }
}

PagedPatch::~PagedPatch() = default;

}  // namespace sfx
