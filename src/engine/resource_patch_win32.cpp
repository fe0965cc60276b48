#include "engine/resource_patch_win32.h"

#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "base/unique_handle_win32.h"
#include "engine/handle_file_win32.h"
#include "engine/patch_data.h"
#include "engine/pe_overlay.h"
#include "engine/resource_patch_data.h"

namespace sfx {
namespace {

// A begun resource update. Unless it is committed, it is ended with its changes discarded,
// so a failure on the way never writes half a patch into the file.
class ResourceUpdate {
 public:
  explicit ResourceUpdate(const std::string& target)
      : handle_(BeginUpdateResourceA(target.c_str(), FALSE)) {
    if (handle_ == nullptr) ThrowLastSystemError();
  }
  ~ResourceUpdate() {
    if (handle_ != nullptr) EndUpdateResourceA(handle_, TRUE);
  }
  ResourceUpdate(const ResourceUpdate&) = delete;
  ResourceUpdate& operator=(const ResourceUpdate&) = delete;

  void Queue(const ResourcePatchEntry& entry) {
    // Null data with size 0 asks for deletion.
    void* data = entry.ResourceData.empty() ? nullptr : const_cast<uint8_t*>(entry.ResourceData.data());
    if (!UpdateResourceA(handle_, KeyArgument(entry.Type), KeyArgument(entry.Name), entry.LanguageId, data,
                         static_cast<DWORD>(entry.ResourceData.size()))) {
      DWORD code = GetLastError();
      Discard();
      ThrowSystemError(code);
    }
  }

  void Commit() {
    // Ending closes the handle whether or not the changes could be written.
    BOOL written = EndUpdateResourceA(std::exchange(handle_, nullptr), FALSE);
    if (!written) ThrowLastSystemError();
  }

 private:
  static const char* KeyArgument(const ResourceKey& key) {
    return key.IsText() ? key.Text.c_str() : MAKEINTRESOURCEA(key.Id);
  }

  void Discard() { EndUpdateResourceA(std::exchange(handle_, nullptr), TRUE); }

  HANDLE handle_;
};

// The data after Target's image, taken before the system rewrites the file. A file that
// cannot be opened here is left to the resource update, which reports why.
std::optional<PeOverlay> OverlayBefore(const std::string& target) {
  UniqueHandle file(CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  HandleFile io(file.Get());
  return ReadOverlay(io);
}

// Windows' resource update rebuilds the file from its sections and drops what lay after them;
// Wine's keeps it. Either way the file ends with the overlay once, and its certificate
// directory points at the table.
void RestoreOverlay(const std::string& target, const PeOverlay& overlay) {
  std::optional<OverlayRestore> restore;
  {
    UniqueHandle file(CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowLastSystemError();
    HandleFile io(file.Get());
    restore = PlanOverlayRestore(io, overlay);
  }
  if (!restore) return;
  // Written through and flushed: once the item ends, the file holds the only copy.
  UniqueHandle file(CreateFileA(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
  if (!file) ThrowLastSystemError();
  HandleFile io(file.Get(), HandleFile::WriteFailure::System);
  WriteOverlayRestore(io, overlay, *restore);
  if (!FlushFileBuffers(file.Get())) ThrowLastSystemError();
}

}  // namespace

void ApplyResourcePatch(const std::string& target, const TFileItem& item) {
  OutOfMemoryAsError([&] {
    std::vector<ResourcePatchEntry> entries = ParseResourcePatch(PatchDataOf(item));
    const std::optional<PeOverlay> overlay = OverlayBefore(target);
    ResourceUpdate update(target);
    for (const auto& entry : entries) update.Queue(entry);
    update.Commit();
    if (overlay) RestoreOverlay(target, *overlay);
  });
}

}  // namespace sfx
