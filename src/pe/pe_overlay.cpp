#include "pe/pe_overlay.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

#include "base/error.h"
#include "base/little_endian.h"
#include "base/random_access_file.h"
#include "pe/pe_checksum.h"

namespace sfx {
namespace {

// The certificate table must start on an 8-byte boundary. Keeping the overlay's offset
// modulo 8 keeps the table where it was relative to that boundary; appended archives find
// themselves from the end of the file, so no other alignment matters.
constexpr uint64_t kOverlayAlignment = 8;
constexpr std::size_t kChunk = 64 * 1024;

bool Fits(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

// The smallest offset from From on that lies as Like does modulo the overlay alignment.
uint64_t AlignedLike(uint64_t from, uint64_t like) {
  return from + (like % kOverlayAlignment + kOverlayAlignment - from % kOverlayAlignment) % kOverlayAlignment;
}

// True when the Length-byte file ends with Bytes, all of them at or after ImageEnd. Compared
// piece by piece, so that a large overlay is not held twice.
bool EndsWith(RandomAccessFile& file, uint64_t length, uint64_t image_end, std::span<const uint8_t> bytes) {
  if (length < image_end || length - image_end < bytes.size()) return false;
  const uint64_t start = length - bytes.size();
  std::vector<uint8_t> piece(std::min(bytes.size(), kChunk));
  for (std::size_t done = 0; done < bytes.size(); done += piece.size()) {
    const auto expected = bytes.subspan(done, std::min(piece.size(), bytes.size() - done));
    const auto actual = std::span(piece).first(expected.size());
    file.ReadAt(start + done, actual);
    if (!std::equal(actual.begin(), actual.end(), expected.begin())) return false;
  }
  return true;
}

uint32_t ChecksumOf(RandomAccessFile& file, uint64_t checksum_field) {
  PeChecksum checksum;
  const uint64_t length = file.Length();
  std::vector<uint8_t> piece(static_cast<std::size_t>(std::min<uint64_t>(length, kChunk)));
  for (uint64_t at = 0; at < length; at += piece.size()) {
    const auto bytes = std::span(piece).first(static_cast<std::size_t>(std::min<uint64_t>(piece.size(), length - at)));
    file.ReadAt(at, bytes);
    // The field itself counts as zero.
    for (uint64_t i = std::max(at, checksum_field); i < std::min(at + bytes.size(), checksum_field + 4); ++i) {
      bytes[static_cast<std::size_t>(i - at)] = 0;
    }
    checksum.Add(bytes);
  }
  return checksum.Finish();
}

}  // namespace

std::optional<PeOverlay> ReadOverlay(RandomAccessFile& file) {
  std::optional<PeHeaders> headers;
  try {
    headers.emplace(file);
  } catch (const Error&) {
    return std::nullopt;  // not a PE file this reader can follow: it is left to the rewrite as it is
  }
  const uint64_t start = headers->EndOfRawData();
  const uint64_t length = headers->FileLength();
  if (start >= length) return std::nullopt;
  if (length - start > std::numeric_limits<std::size_t>::max()) ThrowOutOfMemory();

  PeOverlay overlay{.Start = start, .HadChecksum = headers->CheckSum() != 0};
  overlay.Bytes.resize(static_cast<std::size_t>(length - start));
  file.ReadAt(start, overlay.Bytes);
  const PeDataDirectory certificates = headers->Directory(kPeCertificateDirectory);
  if (certificates.Size != 0 && certificates.Rva >= start && Fits(certificates.Rva, certificates.Size, length)) {
    overlay.CertificateOffset = static_cast<uint32_t>(certificates.Rva - start);
    overlay.CertificateSize = certificates.Size;
  }
  return overlay;
}

std::optional<OverlayRestore> PlanOverlayRestore(RandomAccessFile& file, const PeOverlay& overlay) {
  const PeHeaders headers(file);
  const uint64_t length = headers.FileLength();
  const uint64_t image_end = headers.EndOfRawData();
  OverlayRestore restore;
  if (EndsWith(file, length, image_end, overlay.Bytes)) {
    restore.OverlayOffset = length - overlay.Bytes.size();
  } else {
    // Anything the rewrite left after its image stays before the overlay.
    restore.Append = true;
    restore.OverlayOffset = AlignedLike(std::max(image_end, length), overlay.Start);
  }
  if (overlay.CertificateOffset && headers.NumberOfDataDirectories() > kPeCertificateDirectory) {
    // The directory holds a 32-bit offset: a table beyond it cannot be pointed at, and the
    // signature is lost either way once the image changed.
    const uint64_t table = restore.OverlayOffset + *overlay.CertificateOffset;
    const PeDataDirectory wanted{static_cast<uint32_t>(table), overlay.CertificateSize};
    if (table <= std::numeric_limits<uint32_t>::max() && headers.Directory(kPeCertificateDirectory) != wanted) {
      restore.CertificateDirectory = wanted;
      restore.CertificateDirectoryField = headers.DirectoryOffset(kPeCertificateDirectory);
    }
  }
  if (!restore.Append && !restore.CertificateDirectory) return std::nullopt;
  if (overlay.HadChecksum || headers.CheckSum() != 0) restore.ChecksumField = headers.CheckSumOffset();
  return restore;
}

void WriteOverlayRestore(RandomAccessFile& file, const PeOverlay& overlay, const OverlayRestore& restore) {
  // A write past the end lengthens the file with zeros in the gap: the alignment padding.
  if (restore.Append) file.WriteAt(restore.OverlayOffset, overlay.Bytes);
  if (restore.CertificateDirectory) {
    std::array<uint8_t, 8> field{};
    PutU32(field, 0, restore.CertificateDirectory->Rva);
    PutU32(field, 4, restore.CertificateDirectory->Size);
    file.WriteAt(restore.CertificateDirectoryField, field);
  }
  if (restore.ChecksumField) {
    std::array<uint8_t, 4> field{};
    PutU32(field, 0, ChecksumOf(file, *restore.ChecksumField));
    file.WriteAt(*restore.ChecksumField, field);
  }
}

}  // namespace sfx
