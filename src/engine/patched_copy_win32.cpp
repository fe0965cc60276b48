#include "engine/patched_copy_win32.h"

#include <windows.h>

#include <optional>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "base/wide_text_win32.h"
#include "codec/resource_patch_data.h"
#include "engine/file_actions_win32.h"
#include "engine/full_path_win32.h"
#include "engine/handle_file_win32.h"
#include "engine/in_place_change_win32.h"
#include "package/patch_data.h"
#include "pe/pe_overlay.h"

namespace sfx {
namespace {

constexpr const char* kCannotCreate = "Cannot create file";

// A begun resource update. Unless it is committed, it is ended with its changes discarded.
class ResourceUpdate {
 public:
  explicit ResourceUpdate(const std::wstring& file) : handle_(BeginUpdateResourceW(file.c_str(), FALSE)) {
    if (handle_ == nullptr) ThrowLastSystemError();
  }
  ~ResourceUpdate() {
    if (handle_ != nullptr) EndUpdateResourceW(handle_, TRUE);
  }
  ResourceUpdate(const ResourceUpdate&) = delete;
  ResourceUpdate& operator=(const ResourceUpdate&) = delete;

  void Queue(const ResourcePatchEntry& entry) {
    // Null data with size 0 asks for deletion.
    void* data = entry.ResourceData.empty() ? nullptr : const_cast<uint8_t*>(entry.ResourceData.data());
    const std::wstring type = KeyText(entry.Type);
    const std::wstring name = KeyText(entry.Name);
    if (!UpdateResourceW(handle_, KeyArgument(entry.Type, type), KeyArgument(entry.Name, name), entry.LanguageId, data,
                         static_cast<DWORD>(entry.ResourceData.size()))) {
      ThrowLastSystemError();
    }
  }

  void Commit() {
    // Ending closes the handle whether or not the changes could be written.
    if (!EndUpdateResourceW(std::exchange(handle_, nullptr), FALSE)) ThrowLastSystemError();
  }

 private:
  // A name is read as the system's ANSI call would read it.
  static std::wstring KeyText(const ResourceKey& key) { return key.IsText() ? Widen(key.Text, CP_ACP) : std::wstring(); }
  static const wchar_t* KeyArgument(const ResourceKey& key, const std::wstring& text) {
    return key.IsText() ? text.c_str() : MAKEINTRESOURCEW(key.Id);
  }

  HANDLE handle_;
};

}  // namespace

std::unique_ptr<NewFileBeside> CopyOfTarget(const ContainedTarget& target, OpenedFile& source) {
  source = OpenForChangeInPlace(target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
  auto copy = std::make_unique<NewFileBeside>(target, kCannotCreate, target.Path());
  CopyContent(source.Handle.Get(), copy->Handle(), kCannotCreate, target.Path());
  return copy;
}

std::unique_ptr<NewFileBeside> ResourcePatchedCopy(const ContainedTarget& target, const TFileItem& plain) {
  const std::vector<ResourcePatchEntry> entries = ParseResourcePatch(PatchDataOf(plain));
  OpenedFile source;
  std::unique_ptr<NewFileBeside> copy = CopyOfTarget(target, source);
  HandleFile from(source.Handle.Get());
  const std::optional<PeOverlay> overlay = ReadOverlay(from);
  // Without the long-path prefix, which the resource update is not known to take everywhere.
  const std::wstring path = WithoutLongPrefix(copy->Path());
  copy->LendByName([&] {
    ResourceUpdate update(path);
    for (const auto& entry : entries) update.Queue(entry);
    update.Commit();
  });
  if (overlay) {
    HandleFile io(copy->Handle(), HandleFile::WriteFailure::System);
    if (std::optional<OverlayRestore> restore = PlanOverlayRestore(io, *overlay)) {
      WriteOverlayRestore(io, *overlay, *restore);
    }
  }
  if (!FlushFileBuffers(copy->Handle())) ThrowLastSystemError();
  return copy;
}

}  // namespace sfx
