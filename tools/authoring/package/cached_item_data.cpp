#include "authoring/package/cached_item_data.h"

#include <algorithm>
#include <exception>

#include "authoring/platform/content_hash.h"
#include "codec/delta_data.h"
#include "codec/lzma_data.h"

namespace sfx {
namespace {

// Hands out Expected piece by piece, as a decoder's sink compares them; stops the decoder (by
// throwing) at the first piece that differs.
class Comparison {
 public:
  explicit Comparison(std::span<const uint8_t> expected) : expected_(expected) {}

  void operator()(std::span<const uint8_t> piece) {
    if (piece.size() > expected_.size() - at_ || !std::equal(piece.begin(), piece.end(), expected_.begin() + at_)) {
      throw Differs();
    }
    at_ += piece.size();
  }
  bool Whole() const { return at_ == expected_.size(); }

 private:
  struct Differs : std::exception {};

  std::span<const uint8_t> expected_;
  std::size_t at_ = 0;
};

// Runs Decode with a sink that compares with Expected: true when it gives exactly that. Any
// failure (damaged data, a window too large, memory) is a no: the data is then made anew.
template <typename Decode>
bool Gives(std::span<const uint8_t> expected, Decode&& decode) {
  Comparison comparison(expected);
  try {
    decode([&](std::span<const uint8_t> piece) { comparison(piece); });
  } catch (...) {
    return false;
  }
  return comparison.Whole();
}

// True when Block, with Members' sizes in its table, decodes after their old versions to their
// new ones.
bool Rebuilds(std::span<const uint8_t> block_bytes, std::span<const BlockSource> members) {
  try {
    const BlockData block = ReadBlockData(block_bytes);
    if (block.Members.size() != members.size()) return false;
    std::vector<uint8_t> window;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (block.Members[i].OldSize != members[i].Old.size() || block.Members[i].NewSize != members[i].New.size()) {
        return false;
      }
      window.insert(window.end(), members[i].Old.begin(), members[i].Old.end());
    }
    window.resize(block.OldSize + block.NewSize);
    DecodeBlock(block, window);
    auto fresh = window.begin() + static_cast<std::ptrdiff_t>(block.OldSize);
    for (const BlockSource& member : members) {
      if (!std::equal(member.New.begin(), member.New.end(), fresh)) return false;
      fresh += static_cast<std::ptrdiff_t>(member.New.size());
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::vector<std::string> CachedItemData::Warnings(const std::string& path) const {
  std::vector<std::string> warnings;
  if (!cache_.Problem().empty()) warnings.push_back(path + " " + cache_.Problem() + ": every form was made anew");
  if (refused_ > 0) {
    warnings.push_back(path + ": " + std::to_string(refused_) +
                       (refused_ == 1 ? " entry did not give its files' content and was made anew"
                                      : " entries did not give their files' content and were made anew"));
  }
  return warnings;
}

std::optional<std::vector<uint8_t>> CachedItemData::Checked(const ItemDataKey& key,
                                                            const std::function<bool(std::span<const uint8_t>)>& sound) {
  if (!cache_.Contains(key)) return std::nullopt;
  std::optional<std::vector<uint8_t>> data = cache_.Find(key);
  if (!data || !sound(*data)) {
    ++refused_;
    return std::nullopt;
  }
  ++taken_;
  return data;
}

std::optional<std::vector<uint8_t>> CachedItemData::Delta(uint8_t method, std::span<const uint8_t> old,
                                                          std::span<const uint8_t> fresh, std::span<const uint8_t> old_hash,
                                                          std::span<const uint8_t> new_hash) {
  return Checked(DeltaKey(method, old_hash, new_hash), [&](std::span<const uint8_t> delta) {
    return !delta.empty() && delta[0] == method &&
           Gives(fresh, [&](const auto& sink) { ApplyDelta(old, delta, fresh.size(), sink); });
  });
}

std::optional<std::vector<uint8_t>> CachedItemData::Compressed(std::span<const uint8_t> data) {
  return Checked(CompressedKey(Sha256(data)), [&](std::span<const uint8_t> stored) {
    // Data that compressing leaves no smaller is stored as it is: nothing to check but that
    // the package then carries the data itself.
    return stored.empty() || Gives(data, [&](const auto& sink) { DecodeLzmaDataTo(stored, data.size(), sink); });
  });
}

std::optional<std::vector<uint8_t>> CachedItemData::Block(std::span<const BlockSource> members,
                                                          std::span<const MemberHashes> hashes) {
  std::optional<std::vector<uint8_t>> block =
      Checked(BlockKey(hashes), [&](std::span<const uint8_t> bytes) { return Rebuilds(bytes, members); });
  if (block) SetBlockItems(*block, members);
  return block;
}

}  // namespace sfx
