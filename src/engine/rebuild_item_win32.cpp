#include "engine/rebuild_item_win32.h"

#include <windows.h>

#include <memory>
#include <optional>

#include "base/error.h"
#include "codec/block_data.h"
#include "codec/delta_data.h"
#include "engine/content_checks_win32.h"
#include "engine/content_hash_win32.h"
#include "engine/file_actions_win32.h"
#include "engine/file_failure_win32.h"
#include "engine/handle_file_win32.h"
#include "package/item_data.h"
#include "package/patch_data.h"

namespace sfx {
namespace {

// The target's present content, read into memory through a handle of the checked target that
// lets others read but not write while it reads; the source hash is then checked on these very
// bytes. Read rather than
// mapped: a mapped file on a medium that goes away (a network share) faults on whichever page
// the decoder touches next, which no handler can turn back into a failure of this item.
class OldContent {
 public:
  explicit OldContent(const ContainedTarget& target) {
    DWORD error = 0;
    std::optional<OpenedFile> file = target.Open(GENERIC_READ | SYNCHRONIZE, FILE_SHARE_READ, error);
    if (!file) ThrowFileFailure("Cannot read file", target.Path(), target.LongPath(), error, GENERIC_READ);
    // Checked against the source hash a moment ago; one that has grown past what a delta can
    // come from is not the file it was made for.
    if (file->IsFolder() || file->Size() > kLargestItemData) ThrowDamagedData();
    size_ = static_cast<std::size_t>(file->Size());
    bytes_ = std::make_unique_for_overwrite<uint8_t[]>(size_);
    // A file cut short underneath ends early: "Stream read error".
    HandleFile(file->Handle.Get()).ReadAt(0, {bytes_.get(), size_});
  }

  std::span<const uint8_t> Bytes() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace

FileIdentity RebuildFromItem(ContainedTarget& target, const TFileItem& item, SolidBlocks& blocks, std::size_t index) {
  const std::unique_ptr<NewFileBeside> rebuilt = RebuildBeside(target, item, blocks, index);
  return MoveIntoPlace(target, *rebuilt);
}

std::unique_ptr<NewFileBeside> RebuildBeside(ContainedTarget& target, const TFileItem& item, SolidBlocks& blocks,
                                             std::size_t index) {
  if (item.SourceHash.empty() || item.ResultHash.empty() || item.Codec != kCodecStored || item.DecodedSize < 0) {
    ThrowDamagedData();
  }
  const std::span<const uint8_t> delta = PatchDataOf(item);
  if (!delta.empty() && delta[0] == kDeltaBlock) {
    const std::span<const uint8_t> version = blocks.NewVersionOf(index);
    return WriteBeside(target, [&](const ContentSink& sink) { sink(version); });
  }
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
