// Byte patch data from anywhere: the parser must fail cleanly or give records that lie inside
// the data, the paged writer must then give the result of one write per record, and the undo
// record made before the patch must put the file back as it was.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "authoring/package/memory_file.h"
#include "base/error.h"
#include "codec/byte_patch_data.h"
#include "engine/paged_writer.h"
#include "engine/undo_record.h"

namespace {

constexpr uint64_t kLargestCompared = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::span<const uint8_t> input(data, size);
  sfx::BytePatch patch;
  try {
    patch = sfx::ParseBytePatch(input);
  } catch (const sfx::Error&) {
    return 0;
  }
  const auto records = patch.Records();
  uint64_t end = patch.NewLength;
  for (const auto& record : records) {
    if (record.Bytes.empty() || record.Bytes.data() < data || record.Bytes.data() + record.Bytes.size() > data + size) {
      std::abort();
    }
    end = std::max(end, uint64_t{record.Offset} + record.Bytes.size());
  }
  if (end > kLargestCompared) return 0;

  std::vector<uint8_t> expected(patch.NewLength, 0x11);
  for (const auto& record : records) {
    if (record.Offset + record.Bytes.size() > expected.size()) expected.resize(record.Offset + record.Bytes.size());
    std::copy(record.Bytes.begin(), record.Bytes.end(), expected.begin() + record.Offset);
  }
  const std::size_t page_size = std::size_t{1} << (size % 8);
  sfx::MemoryFile file(std::vector<uint8_t>(patch.NewLength, 0x11));
  sfx::WriteRecordsPaged(file, patch, page_size);
  if (file.Bytes() != expected) std::abort();

  // A file of another length than the new one, so that the patch cuts or grows it.
  std::vector<uint8_t> original(size * 37 % 5000);
  for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<uint8_t>(i * 31 + 7);
  sfx::MemoryFile target(original);
  sfx::MemoryFile record({});
  sfx::PagedPatch pages(patch, page_size);
  sfx::WriteUndoRecord(target, patch, pages, {}, record);
  if (target.Length() != patch.NewLength) target.SetLength(patch.NewLength);
  pages.Write(target);
  if (!sfx::ReadUndoRecord(record)) std::abort();
  sfx::PutBack(record, target);
  if (target.Bytes() != original) std::abort();
  return 0;
}
