/*
 * Gives each member of a solid block its new version from one decoding that the whole block
 * shares. NewVersionOf decodes only when the item's data is not the block already in the window,
 * then slices the member's new bytes out of the window and checks their hash. Decode fills the
 * front of the window with each member's old version, read by ReadOldVersion, before decoding over
 * it. Passed drops the window once the item of the last listed member has had its turn.
 */
#include "engine/solid_block_win32.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "base/error.h"
#include "codec/damaged_data.h"
#include "engine/contained_target_win32.h"
#include "engine/content_checks_win32.h"
#include "engine/content_hash_win32.h"
#include "engine/handle_file_win32.h"
#include "engine/package_names_win32.h"
#include "package/patch_data.h"

namespace sfx {

std::span<const uint8_t> SolidBlocks::NewVersionOf(std::size_t index) {
  const TFileItem& item = update_.Items[index];
  const std::span<const uint8_t> data = PatchDataOf(item);
  // Items of one block share their data, so comparing data pointers tells whether this block is
  // the one decoded; any other data replaces the window.
  if (data.data() != decoded_) Decode(data);
  const auto member = std::find_if(block_.Members.begin(), block_.Members.end(),
                                   [&](const BlockMember& candidate) { return candidate.Item == index; });
  if (member == block_.Members.end()) ThrowDamagedData();
  // The member's position in Members, not its item index, picks where its new bytes start in the
  // window.
  const auto offset = static_cast<std::size_t>(NewOffsetOf(block_, static_cast<std::size_t>(member - block_.Members.begin())));
  const std::span<const uint8_t> version(window_.get() + offset, member->NewSize);
  if (!SameDigest(Sha256OfBytes(version), item.ResultHash)) {
    // A hash that fails after some member's old version was missing or different points at the
    // files on disk rather than at the data.
    if (!all_old_versions_) ThrowOtherVersion();
    ThrowDamagedData();
  }
  return version;
}

void SolidBlocks::Passed(std::size_t index) {
  if (decoded_ != nullptr && index >= block_.Members.back().Item) {
    decoded_ = nullptr;
    window_.reset();
  }
}

void SolidBlocks::Decode(std::span<const uint8_t> data) {
  // Cleared first so that a failure below leaves no block marked as decoded.
  decoded_ = nullptr;
  window_.reset();
  block_ = ReadBlockData(data);
  for (const BlockMember& member : block_.Members) {
    // Every member shares the very data: a block cannot reach another item's bytes or sizes.
    if (member.Item >= update_.Items.size()) ThrowDamagedData();
    const TFileItem& item = update_.Items[member.Item];
    if (item.Action != ActionRebuildFile || PatchDataOf(item).data() != data.data() ||
        item.DataSize != static_cast<int32_t>(data.size()) || item.DecodedSize != static_cast<int32_t>(member.NewSize)) {
      ThrowDamagedData();
    }
  }
  // The window holds every old version, then room for every new one; e.g. old sizes 10 and 20 go
  // at 0 and 10, and DecodeBlock works over the whole of it.
  const auto size = static_cast<std::size_t>(block_.OldSize + block_.NewSize);
  OutOfMemoryAsError([&] { window_ = std::make_unique_for_overwrite<uint8_t[]>(size); });
  all_old_versions_ = true;
  uint8_t* part = window_.get();
  for (const BlockMember& member : block_.Members) {
    ReadOldVersion(member, {part, member.OldSize});
    part += member.OldSize;
  }
  DecodeBlock(block_, {window_.get(), size});
  // Set only once DecodeBlock has succeeded.
  decoded_ = data.data();
}

void SolidBlocks::ReadOldVersion(const BlockMember& member, std::span<uint8_t> part) {
  const TFileItem& item = update_.Items[member.Item];
  try {
    const ContainedTarget target(destination_, ItemTargetPath(update_, destination_, item));
    DWORD error = 0;
    const std::optional<OpenedFile> file = target.Open(GENERIC_READ | SYNCHRONIZE, FILE_SHARE_READ, error);
    if (file && !file->IsFolder() && file->Size() == part.size()) {
      HandleFile(file->Handle.Get()).ReadAt(0, part);
      if (SameDigest(Sha256OfBytes(part), item.SourceHash)) return;
    }
  } catch (const Error&) {
    // Not there to be read: as if missing.
  }
  // Zeros keep the part at its size, so later parts stay at their offsets; the flag turns a later
  // hash failure into the other-version error.
  std::fill(part.begin(), part.end(), uint8_t{0});
  all_old_versions_ = false;
}

}  // namespace sfx
