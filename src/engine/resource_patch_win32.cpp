#include "engine/resource_patch_win32.h"

#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/lead_bytes_win32.h"
#include "base/path_text.h"
#include "base/system_error_win32.h"
#include "base/unique_handle_win32.h"
#include "codec/resource_patch_data.h"
#include "engine/full_path_win32.h"
#include "engine/handle_file_win32.h"
#include "engine/in_place_change_win32.h"
#include "engine/new_file_beside_win32.h"
#include "engine/overlay_restore_win32.h"
#include "package/patch_data.h"
#include "pe/pe_overlay.h"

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

// The overlay kept in a file of ours beside the target until it is back in place; left there,
// and named in the log, when it cannot be put back.
class SavedOverlay {
 public:
  SavedOverlay(const ContainedTarget& target, const PeOverlay& overlay)
      : file_(target, "Cannot save the data after the image of", target.Path()) {
    HandleFile io(file_.Handle(), HandleFile::WriteFailure::System);
    io.WriteAt(0, overlay.Bytes);
    if (!FlushFileBuffers(file_.Handle())) ThrowLastSystemError();
  }

  void Keep() { file_.Keep(); }
  const std::wstring& Path() const { return file_.Path(); }

 private:
  NewFileBeside file_;
};

}  // namespace

void ApplyResourcePatch(const ContainedTarget& target, const TFileItem& item) {
  OutOfMemoryAsError([&] {
    std::vector<ResourcePatchEntry> entries = ParseResourcePatch(PatchDataOf(item));
    std::optional<PeOverlay> overlay;
    {
      // Opened as the system's update will open it: one that another program holds fails here,
      // with a reason, before anything is begun.
      OpenedFile file = OpenForChangeInPlace(target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
      HandleFile io(file.Handle.Get());
      overlay = ReadOverlay(io);
    }
    std::optional<SavedOverlay> saved;
    if (overlay && !overlay->Bytes.empty()) saved.emplace(target, *overlay);
    // The resource update takes only a name: where it leads is checked right before.
    target.CheckAgain();
    ResourceUpdate update(target.Path());
    for (const auto& entry : entries) update.Queue(entry);
    update.Commit();
    if (!overlay) return;
    try {
      RestoreOverlay(target, *overlay);
    } catch (const Error& failure) {
      if (saved) saved->Keep();
      std::string where = saved ? " It is saved in \"" + PathForMessages(saved->Path()) + "\"." : std::string();
      throw Error("The resources of \"" + FullPathName(target.Path()) +
                      "\" were changed, but the data after its image could not be put back." + where + " " +
                      failure.Message(),
                  failure.SystemCode(), FailureCause::ChangedInPart);
    }
  });
}

void ApplyResourcePatch(const std::string& target, const TFileItem& item) {
  ApplyResourcePatch(ContainedTarget(std::string(FolderOfPath(target, SystemLeadBytes())), target), item);
}

}  // namespace sfx
