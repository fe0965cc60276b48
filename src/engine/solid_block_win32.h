#pragma once
// The members of a solid block (codec/block_data.h) take their new versions from one decoding
// of the block, made at the first member's turn from every member's old version as it is then.
// Later members must not decode again: in a run of item after item, the first members' files
// are new by then.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "codec/block_data.h"
#include "package/update_file.h"

namespace sfx {

class SolidBlocks {
 public:
  // Destination: the folder the run updates.
  SolidBlocks(const TUpdateFile& update, const std::wstring& destination)
      : update_(update), destination_(destination) {}
  SolidBlocks(const SolidBlocks&) = delete;
  SolidBlocks& operator=(const SolidBlocks&) = delete;

  // The new version of the item at Index, a member of the block that its data holds, checked
  // against its ResultHash. The block is decoded unless it is the one decoded last: each
  // member's old version is read through a checked handle of its target and must be of its
  // item's SourceHash; one that is missing, of another size or version, or that cannot be read
  // leaves zeros in its part of the window. A new version that then fails its hash raises "The
  // file is not the expected version" when some member's old version was not there, else "The
  // update data is damaged", as does a block that does not hold together, names an item that
  // is not one of its members, or is not Index's own. The view lasts until another block is
  // decoded or the block is let go.
  std::span<const uint8_t> NewVersionOf(std::size_t index);

  // After the item at Index has had its turn: the block goes once its last member has had its.
  void Passed(std::size_t index);

 private:
  void Decode(std::span<const uint8_t> data);
  void ReadOldVersion(const BlockMember& member, std::span<uint8_t> part);

  const TUpdateFile& update_;
  const std::wstring& destination_;
  const uint8_t* decoded_ = nullptr;  // the data of the block in the window, if any
  BlockData block_;
  std::unique_ptr<uint8_t[]> window_;
  bool all_old_versions_ = false;  // every member's old version was there when it was decoded
};

}  // namespace sfx
