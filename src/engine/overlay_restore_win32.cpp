/*
 * Opens the target for itself alone, retrying every 100 ms while another program briefly holds it.
 * It then plans the overlay restore and writes it through a HandleFile that reports failed writes
 * with the system's reason, and flushes the result. When the plan is empty, nothing is written or
 * flushed.
 */
#include "engine/overlay_restore_win32.h"

#include <optional>

#include "base/system_error_win32.h"
#include "engine/handle_file_win32.h"

namespace sfx {
namespace {

constexpr DWORD kRetryMs = 100;

bool HeldForAMoment(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

}  // namespace

void RestoreOverlay(const ContainedTarget& target, const PeOverlay& overlay) {
  DWORD error = 0;
  std::optional<OpenedFile> file;
  for (DWORD waited = 0;; waited += kRetryMs) {
    file = target.Open(GENERIC_READ | GENERIC_WRITE, 0, error);
    // The loop stops on success, on any error other than a sharing or lock violation, or once
    // about 5000 ms have passed, which is roughly 50 retries.
    if (file || !HeldForAMoment(error) || waited >= kOverlayRestoreWaitMs) break;
    Sleep(kRetryMs);
  }
  if (!file) ThrowSystemError(error);
  // System mode makes a failed write raise the system's reason rather than a stream error.
  HandleFile io(file->Handle.Get(), HandleFile::WriteFailure::System);
  std::optional<OverlayRestore> restore = PlanOverlayRestore(io, overlay);
  if (!restore) return;
  WriteOverlayRestore(io, overlay, *restore);
  // Flushed: once the item ends, the file holds the only copy.
  if (!FlushFileBuffers(file->Handle.Get())) ThrowLastSystemError();
}

}  // namespace sfx
