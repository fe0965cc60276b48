#pragma once
// Data after a PE file's image (an overlay: an appended archive, game data, the certificate
// table of a signature) is no part of the image, and a tool that rebuilds the file from its
// sections can drop it; Windows' own resource update does. So the overlay is taken before
// such a rewrite and, when the rewritten file no longer ends with it, appended again, with
// the certificate directory pointing at the table's new place.
#include <cstdint>
#include <optional>
#include <vector>

#include "pe/pe_headers.h"

namespace sfx {

class RandomAccessFile;

struct PeOverlay {
  uint64_t Start = 0;          // where it began: the end of the image's raw data
  std::vector<uint8_t> Bytes;  // from Start to the end of the file
  // The certificate table, when the certificate directory points into the overlay.
  std::optional<uint32_t> CertificateOffset;  // into Bytes
  uint32_t CertificateSize = 0;
  bool HadChecksum = false;  // the file's image checksum was set, so it is kept right
};

// The overlay of File, or nothing when File has none or is no PE file that holds together.
// The overlay is held in memory whole; a size that cannot be had raises "Out of memory".
std::optional<PeOverlay> ReadOverlay(RandomAccessFile& file);

// What must be written to a rewritten file so that it ends with its old overlay again.
struct OverlayRestore {
  bool Append = false;         // the overlay is gone: it goes at OverlayOffset
  uint64_t OverlayOffset = 0;  // where the overlay lies once restored
  // The certificate directory's new value, when it no longer points at the table.
  std::optional<PeDataDirectory> CertificateDirectory;
  uint64_t CertificateDirectoryField = 0;
  std::optional<uint64_t> ChecksumField;  // recomputed once everything else is written
};

// Nothing when File (after the rewrite) still ends with Overlay, after its image, and the
// certificate directory points at the table. Raises "Invalid PE file: ..." when the rewritten
// file does not hold together.
std::optional<OverlayRestore> PlanOverlayRestore(RandomAccessFile& file, const PeOverlay& overlay);

// Writes the overlay first, then the header fields, so that a failure part of the way leaves
// the image as the rewrite made it.
void WriteOverlayRestore(RandomAccessFile& file, const PeOverlay& overlay, const OverlayRestore& restore);

}  // namespace sfx
