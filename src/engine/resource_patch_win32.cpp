#include "engine/resource_patch_win32.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "engine/patch_data.h"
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

}  // namespace

void ApplyResourcePatch(const std::string& target, const TFileItem& item) {
  OutOfMemoryAsError([&] {
    std::vector<ResourcePatchEntry> entries = ParseResourcePatch(PatchDataOf(item));
    ResourceUpdate update(target);
    for (const auto& entry : entries) update.Queue(entry);
    update.Commit();
  });
}

}  // namespace sfx
