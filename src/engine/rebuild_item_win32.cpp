#include "engine/rebuild_item_win32.h"

#include <windows.h>

#include <optional>

#include "base/error.h"
#include "codec/delta_data.h"
#include "engine/content_checks_win32.h"
#include "engine/content_hash_win32.h"
#include "engine/file_actions_win32.h"
#include "engine/file_failure_win32.h"
#include "package/item_data.h"
#include "package/patch_data.h"

namespace sfx {
namespace {

// The target's present content, mapped read-only through a handle of the checked target. The
// handle lets others read but not change the file while the view is held.
class OldContent {
 public:
  explicit OldContent(const ContainedTarget& target) {
    DWORD error = 0;
    std::optional<OpenedFile> file = target.Open(GENERIC_READ | SYNCHRONIZE, FILE_SHARE_READ, error);
    if (!file) ThrowFileFailure("Cannot read file", target.Path(), target.LongPath(), error, GENERIC_READ);
    // Checked against the source hash a moment ago; one that has grown past what a delta can
    // come from is not the file it was made for.
    if (file->IsFolder() || file->Size() > kLargestItemData) ThrowDamagedData();
    file_ = std::move(file->Handle);
    const auto size = static_cast<std::size_t>(file->Size());
    if (size == 0) return;  // an empty file cannot be mapped, and has nothing to map
    mapping_ = UniqueHandle(CreateFileMappingW(file_.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping_) ThrowFileFailure("Cannot read file", target.Path(), target.LongPath(), GetLastError(), GENERIC_READ);
    view_ = static_cast<const uint8_t*>(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, size));
    if (view_ == nullptr) ThrowFileFailure("Cannot read file", target.Path(), target.LongPath(), GetLastError(), GENERIC_READ);
    size_ = size;
  }
  ~OldContent() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
  }
  OldContent(const OldContent&) = delete;
  OldContent& operator=(const OldContent&) = delete;

  std::span<const uint8_t> Bytes() const { return {view_, size_}; }

 private:
  UniqueHandle file_;
  UniqueHandle mapping_;
  const uint8_t* view_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

FileIdentity RebuildFromItem(ContainedTarget& target, const TFileItem& item) {
  const std::unique_ptr<NewFileBeside> rebuilt = RebuildBeside(target, item);
  return MoveIntoPlace(target, *rebuilt);
}

std::unique_ptr<NewFileBeside> RebuildBeside(ContainedTarget& target, const TFileItem& item) {
  if (item.SourceHash.empty() || item.ResultHash.empty() || item.Codec != kCodecStored || item.DecodedSize < 0) {
    ThrowDamagedData();
  }
  const std::span<const uint8_t> delta = PatchDataOf(item);
  return WriteBeside(target, [&](const ContentSink& sink) {
    // Let go of the old file before the new one is moved over it.
    const OldContent old(target);
    // The bytes the delta reads are the ones checked: the name may lead to another file now
    // than when the run compared its hash.
    if (!SameDigest(Sha256OfBytes(old.Bytes()), item.SourceHash)) ThrowOtherVersion();
    PassCheckedContent(item, sink, [&](const ContentSink& checked) {
      ApplyDelta(old.Bytes(), delta, static_cast<uint64_t>(item.DecodedSize), checked);
    });
  });
}

}  // namespace sfx
