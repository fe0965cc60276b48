#include "engine/paged_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sfx {
namespace {

uint64_t EndOf(const BytePatchRecord& record) { return uint64_t{record.Offset} + record.Bytes.size(); }

}  // namespace

void WriteRecordsPaged(RandomAccessFile& file, std::span<const BytePatchRecord> records,
                       std::size_t page_size) {
  if (records.empty()) return;
  const uint64_t page_bytes = page_size;  // file positions are 64-bit even where size_t is not
  const uint64_t original_length = file.Length();
  uint64_t first_page = UINT64_MAX;
  uint64_t last_page = 0;
  uint64_t final_length = original_length;
  for (const auto& record : records) {
    first_page = std::min(first_page, record.Offset / page_bytes);
    last_page = std::max(last_page, (EndOf(record) - 1) / page_bytes);
    final_length = std::max(final_length, EndOf(record));
  }

  // Bucket the records by page, keeping patch order inside each page (a stable counting sort):
  // bucket_start[i] .. bucket_start[i + 1] holds the records that touch page first_page + i.
  const std::size_t page_count = static_cast<std::size_t>(last_page - first_page + 1);
  std::vector<std::size_t> bucket_start(page_count + 1, 0);
  for (const auto& record : records) {
    for (uint64_t page = record.Offset / page_bytes; page <= (EndOf(record) - 1) / page_bytes; ++page) {
      ++bucket_start[static_cast<std::size_t>(page - first_page) + 1];
    }
  }
  for (std::size_t i = 0; i < page_count; ++i) bucket_start[i + 1] += bucket_start[i];
  std::vector<uint32_t> bucket(bucket_start[page_count]);
  {
    std::vector<std::size_t> next(bucket_start.begin(), bucket_start.end() - 1);
    for (std::size_t index = 0; index < records.size(); ++index) {
      const auto& record = records[index];
      for (uint64_t page = record.Offset / page_bytes; page <= (EndOf(record) - 1) / page_bytes; ++page) {
        bucket[next[static_cast<std::size_t>(page - first_page)]++] = static_cast<uint32_t>(index);
      }
    }
  }

  std::vector<uint8_t> buffer(page_size);
  for (std::size_t i = 0; i < page_count; ++i) {
    if (bucket_start[i] == bucket_start[i + 1]) continue;
    const uint64_t page_begin = (first_page + i) * page_bytes;
    const uint64_t page_end = std::min<uint64_t>(page_begin + page_bytes, final_length);
    const std::size_t size = static_cast<std::size_t>(page_end - page_begin);
    const std::size_t present =
        page_begin < original_length ? static_cast<std::size_t>(std::min(page_end, original_length) - page_begin) : 0;
    std::span<uint8_t> page(buffer.data(), size);
    if (present > 0) file.ReadAt(page_begin, page.first(present));
    std::fill(page.begin() + static_cast<std::ptrdiff_t>(present), page.end(), uint8_t{0});
    for (std::size_t k = bucket_start[i]; k < bucket_start[i + 1]; ++k) {
      const auto& record = records[bucket[k]];
      const uint64_t from = std::max<uint64_t>(record.Offset, page_begin);
      const uint64_t to = std::min(EndOf(record), page_end);
      std::memcpy(page.data() + (from - page_begin), record.Bytes.data() + (from - record.Offset),
                  static_cast<std::size_t>(to - from));
    }
    file.WriteAt(page_begin, page);
  }
}

}  // namespace sfx
