#pragma once
// Applies byte patch records to a file with the result of one seek and one write per record
// in patch order, but reads each touched page of the file once and writes it back once. A
// patch of a million single-byte records thus costs a few thousand system calls, not two
// million.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/random_access_file.h"
#include "codec/byte_patch_data.h"

namespace sfx {

inline constexpr std::size_t kPatchPageSize = 64 * 1024;

// Where a byte patch is about to write: StretchSink::Save is called with the file's present
// bytes there.
class StretchSink {
 public:
  virtual void Save(uint64_t offset, std::span<const uint8_t> bytes) = 0;

 protected:
  ~StretchSink() = default;
};

// The records of a patch sorted into the pages they touch. The sort is the costly part of a
// patch of many small records, and both the writes and the record of what they overwrite walk
// the same pages, so it is made once. Views the patch's data, which must outlive it.
class PagedPatch {
 public:
  // Page_size must be a power of two of at most 64 KiB, as a position in a page is kept in 16
  // bits; the page table grows to the highest page touched, so only tests use small pages.
  // All the memory the writes need is had here.
  explicit PagedPatch(const BytePatch& patch, std::size_t page_size = kPatchPageSize);
  ~PagedPatch();
  PagedPatch(const PagedPatch&) = delete;
  PagedPatch& operator=(const PagedPatch&) = delete;

  // Later records overwrite earlier ones; a record past the end lengthens the file and the gap
  // reads as zero. Pages are written back in ascending order, so a failing write leaves the
  // pages before it patched.
  void Write(RandomAccessFile& file) { Walk(file, nullptr, 0); }

  // Hands Sink, page by page in ascending order, File's present bytes under every record piece
  // that lies below Limit (at most File's length), as Write would overwrite them: each
  // record's part in a page once, in patch order within the page. Reads each such page once.
  void ForEachOverwritten(RandomAccessFile& file, uint64_t limit, StretchSink& sink) { Walk(file, &sink, limit); }

  // Writes to To (an empty file) what Write would leave in a file of From's content cut or
  // lengthened with zeros to Length: every page, in one pass, read from From and written to To
  // in pieces of Piece bytes (a multiple of the page size). From is not changed.
  void WriteCopy(RandomAccessFile& from, uint64_t length, RandomAccessFile& to, std::size_t piece = 16 * kPatchPageSize);

 private:
  // A piece longer than one byte: a record's part in one page.
  struct LongPiece {
    uint32_t InPage = 0;
    uint32_t Length = 0;
    const uint8_t* Bytes = nullptr;
  };

  // Writes the pages, or only hands Sink what they hold below Limit.
  void Walk(RandomAccessFile& file, StretchSink* sink, uint64_t limit);
  // Puts the pieces of page Index into Page, its Size bytes from Page_begin, or hands Sink what
  // Page holds under them.
  void ApplyPieces(std::size_t index, uint64_t page_begin, std::span<uint8_t> page, StretchSink* sink) const;

  int shift_ = 0;
  uint64_t records_end_ = 0;
  std::vector<uint32_t> start_;  // pieces of page i: start_[i] to start_[i + 1]
  std::unique_ptr<uint32_t[]> pieces_;
  std::vector<LongPiece> long_pieces_;
  std::vector<uint8_t> page_;
};

// PagedPatch(patch, page_size).Write(file).
inline void WriteRecordsPaged(RandomAccessFile& file, const BytePatch& patch, std::size_t page_size = kPatchPageSize) {
  PagedPatch(patch, page_size).Write(file);
}

}  // namespace sfx
