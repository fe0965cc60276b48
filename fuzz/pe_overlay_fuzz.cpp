// A file from anywhere read as a PE file with data after its image: the header reader must
// fail cleanly or find an overlay that is the file's tail; the same file needs no restoring,
// and the file cut at its image and restored is the file again (but for the checksum field,
// which the restore recomputes).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "authoring/package/memory_file.h"
#include "base/error.h"
#include "pe/pe_headers.h"
#include "pe/pe_overlay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> input(data, data + size);
  sfx::MemoryFile file(input);
  const std::optional<sfx::PeOverlay> overlay = sfx::ReadOverlay(file);
  if (!overlay) return 0;
  if (overlay->Start + overlay->Bytes.size() != size ||
      !std::equal(overlay->Bytes.begin(), overlay->Bytes.end(), input.begin() + static_cast<std::ptrdiff_t>(overlay->Start))) {
    std::abort();
  }
  if (overlay->CertificateOffset && uint64_t{*overlay->CertificateOffset} + overlay->CertificateSize > overlay->Bytes.size()) {
    std::abort();
  }
  if (sfx::PlanOverlayRestore(file, *overlay)) std::abort();

  sfx::MemoryFile cut({input.begin(), input.begin() + static_cast<std::ptrdiff_t>(overlay->Start)});
  std::optional<sfx::OverlayRestore> restore;
  uint64_t checksum_field = 0;
  try {
    checksum_field = sfx::PeHeaders(cut).CheckSumOffset();
    restore = sfx::PlanOverlayRestore(cut, *overlay);
  } catch (const sfx::Error&) {
    return 0;  // the headers reached into the overlay
  }
  if (!restore || !restore->Append || restore->OverlayOffset != overlay->Start || restore->CertificateDirectory) {
    std::abort();
  }
  sfx::WriteOverlayRestore(cut, *overlay, *restore);
  std::vector<uint8_t> restored = cut.Bytes();
  if (restored.size() != size) std::abort();
  for (uint64_t i = checksum_field; i < checksum_field + 4 && i < size; ++i) restored[i] = input[i];
  if (restored != input) std::abort();
  return 0;
}
