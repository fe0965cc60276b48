#pragma once
// Applies byte patch records to a file with the result of one seek and one write per record
// in patch order, but reads each touched page of the file once and writes it back once. A
// patch of a million single-byte records thus costs a few thousand system calls, not two
// million.
#include <cstddef>

#include "base/random_access_file.h"
#include "codec/byte_patch_data.h"

namespace sfx {

inline constexpr std::size_t kPatchPageSize = 64 * 1024;

// Later records overwrite earlier ones; a record past the end lengthens the file and the gap
// reads as zero. Page_size is a power of two of at most 64 KiB; the page table grows to the
// highest page touched, so only tests use small pages. Pages are written back in ascending order, so a
// failing write leaves the pages before it patched.
void WriteRecordsPaged(RandomAccessFile& file, const BytePatch& patch, std::size_t page_size = kPatchPageSize);

}  // namespace sfx
