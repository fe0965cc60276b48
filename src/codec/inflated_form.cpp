/*
 * Builds a file's inflated form and writes the file back from it. FormBuilder tries every offset
 * for a gzip or zip local header, takes the deflate stream after it apart, and keeps the stream
 * only when writing it again gives the same bytes. The raw bytes since the last kept stream go in
 * first, and the scan resumes at the stream's end. DeflateStreamsAgain walks the pieces in order
 * and never passes Largest.
 */
#include "codec/inflated_form.h"

#include <algorithm>

#include "base/append_bytes.h"
#include "codec/damaged_data.h"
#include "codec/deflate_stream.h"
#include "codec/seven_bit_numbers.h"

namespace sfx {
namespace {

constexpr uint8_t kBytesPiece = 0;
constexpr uint8_t kStreamPiece = 1;

uint16_t Little16(std::span<const uint8_t> bytes, std::size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Where the deflate stream of a gzip member starting at At begins: after its header's fields.
std::optional<std::size_t> GzipStreamStart(std::span<const uint8_t> file, std::size_t at) {
  constexpr std::size_t kFixedHeader = 10;
  constexpr uint8_t kHeaderCrc = 2, kExtra = 4, kName = 8, kComment = 16;
  // Needs the ten fixed bytes, the gzip magic and method 8 (deflate). At is below the file's size,
  // so the subtraction does not wrap.
  if (file.size() - at < kFixedHeader || file[at] != 0x1F || file[at + 1] != 0x8B || file[at + 2] != 8) return std::nullopt;
  const uint8_t flags = file[at + 3];
  // Flags above 31 set a reserved bit, and such a header is not taken.
  if (flags > 31) return std::nullopt;
  std::size_t start = at + kFixedHeader;
  if (flags & kExtra) {
    if (file.size() - start < 2) return std::nullopt;
    start += 2 + std::size_t{Little16(file, start)};
  }
  for (const uint8_t text : {kName, kComment}) {
    if ((flags & text) == 0) continue;
    // The name and then the comment each end at a zero byte. The search starts no later than the
    // file's end, because the extra field's length may have carried Start past it.
    const auto end = std::find(file.begin() + static_cast<std::ptrdiff_t>(std::min(start, file.size())), file.end(), 0);
    if (end == file.end()) return std::nullopt;
    start = static_cast<std::size_t>(end - file.begin()) + 1;
  }
  if (flags & kHeaderCrc) start += 2;
  // Any skip may have run past the end, and a stream needs at least one byte after the header.
  if (start >= file.size()) return std::nullopt;
  return start;
}

// Where the deflated data of a zip entry whose local header starts at At begins.
std::optional<std::size_t> ZipStreamStart(std::span<const uint8_t> file, std::size_t at) {
  constexpr std::size_t kLocalHeader = 30;
  constexpr uint16_t kDeflated = 8;
  if (file.size() - at < kLocalHeader || file[at] != 'P' || file[at + 1] != 'K' || file[at + 2] != 3 ||
      file[at + 3] != 4 || Little16(file, at + 8) != kDeflated) {
    return std::nullopt;
  }
  // The fixed 30 bytes come first, then the name and extra field, whose lengths sit at offsets 26
  // and 28. A header at 100 with an 8-byte name and no extra field gives a stream at 138.
  const std::size_t start = at + kLocalHeader + Little16(file, at + 26) + Little16(file, at + 28);
  if (start >= file.size()) return std::nullopt;
  return start;
}

class FormBuilder {
 public:
  FormBuilder(std::span<const uint8_t> file, std::size_t largest) : file_(file), largest_(largest) {}

  std::optional<InflatedForm> Build() {
    std::size_t at = 0;
    while (at < file_.size()) {
      std::optional<std::size_t> start = GzipStreamStart(file_, at);
      if (!start) start = ZipStreamStart(file_, at);
      if (!start) {
        ++at;
        continue;
      }
      // The bytes since the last kept stream go into the form ahead of the stream, so the room
      // counts them.
      const DeflateRead read = ReadDeflateStream(file_.subspan(*start), RoomAfter(*start - next_bytes_), parts_);
      // Running out of room ends the build with no form, even before it is known whether the
      // stream would be kept.
      if (read == DeflateRead::TooLarge) return std::nullopt;
      // Kept only when read whole and written again byte for byte. Otherwise its bytes stay raw
      // and the scan moves one byte on.
      if (read == DeflateRead::Read && ComesBackExactly(*start)) {
        PutBytesBefore(*start);
        PutStream();
        if (form_.Bytes.size() > largest_) return std::nullopt;
        at = next_bytes_ = *start + parts_.StreamSize;
      } else {
        ++at;
      }
    }
    PutBytesBefore(file_.size());
    if (form_.Bytes.size() > largest_) return std::nullopt;
    return std::move(form_);
  }

 private:
  // What a stream's content and coding may still take after Pending bytes as they are.
  std::size_t RoomAfter(std::size_t pending) const {
    const std::size_t used = form_.Bytes.size();
    // Gives zero once the form or the pending bytes fill Largest, and avoids unsigned wrap. With
    // Largest 100, 60 used and 30 pending, 10 is left.
    return used > largest_ || pending > largest_ - used ? 0 : largest_ - used - pending;
  }

  bool ComesBackExactly(std::size_t start) {
    rebuilt_.clear();
    WriteDeflateStream(parts_.Content, parts_.Coding, rebuilt_);
    // The four-iterator std::equal is false when the lengths differ, so a shorter or longer
    // rewrite also fails.
    return std::equal(rebuilt_.begin(), rebuilt_.end(), file_.begin() + static_cast<std::ptrdiff_t>(start),
                      file_.begin() + static_cast<std::ptrdiff_t>(start + parts_.StreamSize));
  }

  void PutBytesBefore(std::size_t end) {
    // An empty run is not put, so two streams back to back have no piece between them.
    if (end == next_bytes_) return;
    const std::span<const uint8_t> bytes = file_.subspan(next_bytes_, end - next_bytes_);
    form_.Bytes.push_back(kBytesPiece);
    PutNumber(form_.Bytes, bytes.size());
    AppendBytes(form_.Bytes, bytes);
    next_bytes_ = end;
  }

  void PutStream() {
    form_.Bytes.push_back(kStreamPiece);
    PutNumber(form_.Bytes, parts_.Content.size());
    PutNumber(form_.Bytes, parts_.Coding.size());
    AppendBytes(form_.Bytes, parts_.Content);
    AppendBytes(form_.Bytes, parts_.Coding);
    ++form_.Streams;
  }

  std::span<const uint8_t> file_;
  std::size_t largest_;
  InflatedForm form_;
  DeflateParts parts_;
  std::vector<uint8_t> rebuilt_;
  std::size_t next_bytes_ = 0;  // the first byte of the file not yet in the form
};

std::span<const uint8_t> Take(std::span<const uint8_t>& form, uint64_t count) {
  if (count > form.size()) ThrowDamagedData();
  const std::span<const uint8_t> taken = form.first(static_cast<std::size_t>(count));
  form = form.subspan(static_cast<std::size_t>(count));
  return taken;
}

}  // namespace

std::optional<InflatedForm> InflateStreams(std::span<const uint8_t> file, std::size_t largest) {
  return FormBuilder(file, largest).Build();
}

void DeflateStreamsAgain(std::span<const uint8_t> form, ByteSink sink, uint64_t largest) {
  std::vector<uint8_t> stream;
  uint64_t left = largest;  // what the file may still take
  const auto put = [&](std::span<const uint8_t> piece) {
    if (piece.size() > left) ThrowDamagedData();
    left -= piece.size();
    sink(piece);
  };
  while (!form.empty()) {
    const uint8_t tag = Take(form, 1)[0];
    if (tag == kBytesPiece) {
      put(Take(form, ReadNumber(form)));
    } else if (tag == kStreamPiece) {
      const uint64_t content_size = ReadNumber(form);
      const uint64_t coding_size = ReadNumber(form);
      const std::span<const uint8_t> content = Take(form, content_size);
      const std::span<const uint8_t> coding = Take(form, coding_size);
      stream.clear();
      // A stream is written whole before it is handed on: no larger than the file may be.
      WriteDeflateStream(content, coding, stream, static_cast<std::size_t>(std::min<uint64_t>(left, SIZE_MAX)));
      put(stream);
    } else {
      ThrowDamagedData();
    }
  }
}

}  // namespace sfx
