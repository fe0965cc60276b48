#include "authoring/package/package_verify.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>

#include "authoring/diff/folder_diff.h"
#include "authoring/package/memory_file.h"
#include "authoring/package/package_names.h"
#include "authoring/platform/content_hash.h"
#include "authoring/platform/file_io.h"
#include "authoring/platform/utf8_path.h"
#include "base/byte_reader.h"
#include "base/error.h"
#include "base/text.h"
#include "codec/block_data.h"
#include "codec/byte_patch_data.h"
#include "codec/delta_data.h"
#include "codec/item_refusal.h"
#include "codec/lzma_data.h"
#include "engine/paged_writer.h"
#include "package/item_data.h"
#include "package/patch_data.h"
#include "package/update_file.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

// An item that the installer would skip, with the text its log would show.
struct Skipped {
  std::string Reason;
};

// Holds, as the installer does, the package and the file at hand: a file's new content is
// compared with the new folder's as soon as the last item that touches it is done, and then let
// go, and files that no item touches are compared one at a time.
class Verifier {
 public:
  Verifier(const TUpdateFile& update, const fs::path& old_folder, const fs::path& new_folder)
      : update_(update), old_(old_folder), new_(new_folder), wanted_(FilesBelow(new_folder)) {
    // Every old file stays where it is, unread, until an item touches it.
    for (const auto& [relative, size] : FilesBelow(old_folder)) files_.emplace(relative, std::nullopt);
  }

  void Apply(VerifyOutcome& outcome) {
    std::vector<std::string> paths;
    std::map<std::string, std::size_t> last_item;
    for (std::size_t i = 0; i < update_.Items.size(); ++i) {
      paths.push_back(PathOf(update_.Items[i]));
      last_item[paths.back()] = i;
    }
    for (std::size_t i = 0; i < update_.Items.size(); ++i) {
      const std::string& path = paths[i];
      try {
        Item(update_.Items[i], i, path);
      } catch (const Skipped& skipped) {
        outcome.Problems.push_back("item " + std::to_string(i) + " (" + path + "): " + skipped.Reason);
      } catch (const ItemRefusal& refusal) {
        outcome.Problems.push_back("item " + std::to_string(i) + " (" + path + "): " + refusal.English());
      } catch (const std::exception& failure) {
        outcome.Problems.push_back("item " + std::to_string(i) + " (" + path + "): " + MessageOf(failure));
      }
      if (last_item.at(path) == i) Settle(path);
      if (i >= block_.LastItem) block_ = {};
    }
  }

  void Compare(VerifyOutcome& outcome) {
    for (const auto& [relative, size] : wanted_) {
      if (!files_.contains(relative)) {
        outcome.Problems.push_back(relative + ": missing after the update");
        continue;
      }
      const auto settled = settled_.find(relative);
      if (settled != settled_.end() ? !settled->second : !SameAsNew(relative, OldContent(relative))) {
        outcome.Problems.push_back(relative + ": differs from the new version after the update");
        continue;
      }
      ++outcome.FilesCompared;
    }
    for (const auto& [relative, content] : files_) {
      if (!wanted_.contains(relative)) outcome.Problems.push_back(relative + ": left behind by the update");
    }
  }

 private:
  // The target below the destination, as the product folders name it.
  std::string PathOf(const TFileItem& item) const {
    std::string path;
    for (const std::string& part : {item.Path, item.OriginName}) {
      std::string text = NameOf(update_, part);
      for (char& c : text) {
        if (c == '\\') c = '/';
      }
      for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('/', at), text.size());
        if (end > at) {
          if (!path.empty()) path += '/';
          path.append(text, at, end - at);
        }
        at = end + 1;
      }
    }
    return path;
  }

  const std::vector<uint8_t>& Content(const std::string& relative) {
    std::optional<std::vector<uint8_t>>& content = files_.at(relative);
    if (!content) content = OldContent(relative);
    return *content;
  }

  std::vector<uint8_t> OldContent(const std::string& relative) const {
    return ReadWholeFile(TextOfPath(old_ / PathOfText(relative)));
  }

  bool SameAsNew(const std::string& relative, std::span<const uint8_t> content) const {
    const std::vector<uint8_t> wanted = ReadWholeFile(TextOfPath(new_ / PathOfText(relative)));
    return std::equal(content.begin(), content.end(), wanted.begin(), wanted.end());
  }

  // Compares what the items left at Path, when they changed it, with the new folder's file, and
  // lets it go. A file the new folder lacks is left to Compare, which says so.
  void Settle(const std::string& path) {
    const auto file = files_.find(path);
    if (file == files_.end() || !file->second || !wanted_.contains(path)) return;
    settled_[path] = SameAsNew(path, *file->second);
    file->second = std::vector<uint8_t>();
  }

  void Item(const TFileItem& item, std::size_t index, const std::string& path) {
    const bool exists = files_.contains(path);
    const bool may_be_missing =
        item.Action == ActionReplaceFile || item.Action == ActionDeleteFile || item.Action == ActionRunFile;
    if (!exists && (!may_be_missing || item.CheckSize == 1)) throw Skipped{"not found"};
    if (item.CheckSize == 1 && Content(path).size() != static_cast<uint64_t>(static_cast<int64_t>(item.Size))) {
      throw Skipped{"wrong file size " + std::to_string(Content(path).size()) + " need " + std::to_string(item.Size)};
    }
    if (!item.SourceHash.empty() && (!exists || !SameHash(Content(path), item.SourceHash))) {
      throw Skipped{"The file is not the expected version"};
    }
    std::vector<uint8_t> result;
    switch (item.Action) {
      case ActionReplaceFile: {
        const PlainItem plain(item);
        const std::span<const uint8_t> data = PatchDataOf(plain.Item());
        result.assign(data.begin(), data.end());
        break;
      }
      case ActionBytePatch: {
        const PlainItem plain(item);
        const BytePatch patch = ParseBytePatch(PatchDataOf(plain.Item()));
        MemoryFile file(Content(path));
        if (file.Length() != patch.NewLength) file.SetLength(patch.NewLength);
        WriteRecordsPaged(file, patch);
        result = file.Bytes();
        break;
      }
      case ActionRebuildFile:
        if (item.SourceHash.empty() || item.Codec != kCodecStored || item.DecodedSize < 0) ThrowDamagedData();
        if (!item.Data.empty() && item.Data[0] == kDeltaBlock) {
          result = BlockResult(item, index);
          break;
        }
        ApplyDelta(Content(path), PatchDataOf(item), static_cast<uint64_t>(item.DecodedSize),
                   [&](std::span<const uint8_t> piece) { result.insert(result.end(), piece.begin(), piece.end()); });
        break;
      case ActionDeleteFile:
        files_.erase(path);
        return;
      case ActionResourcePatch:
        throw Skipped{"a resource item, which Windows applies, cannot be verified here"};
      default:
        return;  // run, or no action: nothing changes
    }
    // The installer never keeps a result that is not the promised one.
    if (!item.ResultHash.empty() && !SameHash(result, item.ResultHash)) ThrowDamagedData();
    files_[path] = std::move(result);
  }

  // A member's new content, as the installer makes it: the block is decoded once, at the first
  // of its members that the run reaches, after every member's old version as it then is (zeros
  // for one that is missing or of another version), and held until its last member is done.
  std::vector<uint8_t> BlockResult(const TFileItem& item, std::size_t index) {
    if (block_.Bytes.data() != item.Data.data() || block_.Bytes.size() != item.Data.size()) DecodeBlockOf(item);
    if (block_.Failure) std::rethrow_exception(block_.Failure);
    const auto member = std::find_if(block_.Data.Members.begin(), block_.Data.Members.end(),
                                     [&](const BlockMember& m) { return m.Item == index; });
    if (member == block_.Data.Members.end() || member->NewSize != static_cast<uint64_t>(item.DecodedSize)) {
      ThrowDamagedData();
    }
    const auto at = static_cast<std::size_t>(member - block_.Data.Members.begin());
    const auto start = block_.Window.begin() + static_cast<std::ptrdiff_t>(NewOffsetOf(block_.Data, at));
    return std::vector<uint8_t>(start, start + member->NewSize);
  }

  void DecodeBlockOf(const TFileItem& item) {
    block_ = {};
    block_.Bytes = item.Data;
    try {
      block_.Data = ReadBlockData(item.Data);
      const BlockData& block = block_.Data;
      block_.LastItem = std::max_element(block.Members.begin(), block.Members.end(), [](const auto& a, const auto& b) {
                          return a.Item < b.Item;
                        })->Item;
      block_.Window = OutOfMemoryAsError([&] { return std::vector<uint8_t>(block.OldSize + block.NewSize); });
      for (std::size_t i = 0; i < block.Members.size(); ++i) {
        const BlockMember& member = block.Members[i];
        // Every member is an item of this package that carries this very block.
        if (member.Item >= update_.Items.size()) ThrowDamagedData();
        const TFileItem& owner = update_.Items[member.Item];
        if (owner.Data.data() != item.Data.data() || owner.Data.size() != item.Data.size()) ThrowDamagedData();
        const std::string path = PathOf(owner);
        if (!files_.contains(path)) continue;
        // A file no item has touched yet is read here and not kept: only the window is.
        const std::optional<std::vector<uint8_t>>& held = files_.at(path);
        const std::vector<uint8_t> read = held ? std::vector<uint8_t>() : OldContent(path);
        const std::vector<uint8_t>& old = held ? *held : read;
        if (old.size() == member.OldSize && !owner.SourceHash.empty() && SameHash(old, owner.SourceHash)) {
          std::copy(old.begin(), old.end(), block_.Window.begin() + static_cast<std::ptrdiff_t>(OldOffsetOf(block, i)));
        }
      }
      DecodeBlock(block, block_.Window);
    } catch (...) {
      block_.Failure = std::current_exception();
      block_.Window = {};
    }
  }

  static bool SameHash(std::span<const uint8_t> content, std::span<const uint8_t> hash) {
    const std::vector<uint8_t> digest = Sha256(content);
    return std::equal(digest.begin(), digest.end(), hash.begin(), hash.end());
  }

  const TUpdateFile& update_;
  fs::path old_;
  fs::path new_;
  const std::map<std::string, uint64_t> wanted_;  // the new folder's files
  // The product folder as the update leaves it, by relative path: nothing for a file as it is
  // in the old folder.
  std::map<std::string, std::optional<std::vector<uint8_t>>> files_;
  // Files compared and let go: true when the new folder's is the same.
  std::map<std::string, bool> settled_;
  // The solid block at hand: its bytes in the package, its window once decoded (or why it could
  // not be), and the last of its members' items, after which it is let go.
  struct HeldBlock {
    std::span<const uint8_t> Bytes;
    BlockData Data;
    std::vector<uint8_t> Window;
    std::exception_ptr Failure;
    std::size_t LastItem = SIZE_MAX;
  };
  HeldBlock block_;
};

}  // namespace

VerifyOutcome VerifyPackage(std::span<const uint8_t> package, const fs::path& old_folder, const fs::path& new_folder) {
  TUpdateFile update;
  ByteReader stream(package);
  update.LoadFromStream(stream);
  VerifyOutcome outcome;
  Verifier verifier(update, old_folder, new_folder);
  verifier.Apply(outcome);
  verifier.Compare(outcome);
  return outcome;
}

}  // namespace sfx
