#include "authoring/diff/folder_diff.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>

#include "authoring/codec/delta_encode.h"
#include "authoring/codec/item_data_key.h"
#include "authoring/diff/block_choice.h"
#include "authoring/diff/changed_file_forms.h"
#include "authoring/diff/diff_manifest.h"
#include "authoring/diff/shared_content.h"
#include "authoring/platform/content_hash.h"
#include "authoring/platform/file_io.h"
#include "authoring/platform/freed_memory.h"
#include "authoring/platform/side_by_side.h"
#include "authoring/platform/utf8_path.h"
#include "base/error.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

// Data is stored compressed wherever that makes it smaller.
constexpr const char* kCompressLine = "compress = lzma";

std::string ResultHashLine(const std::string& hash) { return "result-hash = " + hash; }

class ManifestWriter {
 public:
  ManifestWriter(const fs::path& old_folder, const fs::path& new_folder, const fs::path& manifest_folder)
      : old_(old_folder), new_(new_folder), base_(fs::absolute(manifest_folder).lexically_normal()) {
    header_ = "# The update from \"" + GenericTextOfPath(old_folder) + "\" to \"" + GenericTextOfPath(new_folder) +
              "\", written by sfxpack diff.\n"
              "# Check the settings, then build the installer:  sfxpack build MANIFEST -o setup.exe\n"
              "# docs/manifest.md describes every key.\n\n";
  }

  void Item(const std::string& relative, std::string_view action, const std::vector<std::string>& lines,
            const std::string& comment = "") {
    ++item_count_;
    items_ += "\n";
    if (!comment.empty()) items_ += "# " + comment + "\n";
    items_ += "[item]\n";
    const fs::path path = PathOfText(relative);
    std::string folder = GenericTextOfPath(path.parent_path());
    for (char& c : folder) {
      if (c == '/') c = '\\';
    }
    if (!folder.empty()) items_ += "folder = " + folder + "\n";
    items_ += "name = " + TextOfPath(path.filename()) + "\n";
    items_ += "action = " + std::string(action) + "\n";
    for (const std::string& line : lines) items_ += line + "\n";
  }

  // Where the manifest finds the file: relative to the manifest's folder when the two share
  // a folder below the root (so that the tree can move as a whole), else the full path.
  std::string Reference(const fs::path& root, const std::string& relative) const {
    const fs::path file = fs::absolute(root / PathOfText(relative)).lexically_normal();
    const fs::path from_base = file.lexically_relative(base_);
    const auto climbs = std::count(from_base.begin(), from_base.end(), fs::path(".."));
    const fs::path below_root = base_.relative_path();
    const auto depth = std::distance(below_root.begin(), below_root.end());
    return GenericTextOfPath(!from_base.empty() && climbs < depth ? from_base : file);
  }

  std::string OldFile(const std::string& relative) const { return Reference(old_, relative); }
  std::string NewFile(const std::string& relative) const { return Reference(new_, relative); }
  // The whole manifest, its settings filled in for the product of the new folder.
  std::string Text() const { return FreshManifest(header_, ProductName(new_), items_); }
  std::size_t ItemCount() const { return item_count_; }

 private:
  // The new folder's own name ("product-2.0/" and "." name theirs too), which the vendor
  // changes to the product's; empty when no manifest line can hold it.
  static std::string ProductName(const fs::path& folder) {
    std::error_code error;
    fs::path path = fs::absolute(folder, error).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    const std::string name = TextOfPath(path.filename());
    const bool fits = std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    return fits ? name : std::string();
  }

  fs::path old_;
  fs::path new_;
  fs::path base_;
  std::string header_;
  std::string items_;
  std::size_t item_count_ = 0;
};

// A solid block as the manifest gets it: its name and its members, by their place among the
// items in the block's order, with its size against the members' forms alone.
struct BlockInManifest {
  std::string Name;
  std::vector<std::size_t> Entries;
  uint64_t Size = 0;
  uint64_t Alone = 0;
};

// Changed files whose forms are measured together, so that the pieces of several files keep
// every processor busy, and the items that come between them in the manifest's order. A change
// made before (the same old and the same new content, as a file copied to several places
// changes) is measured once. The items are written once every change is measured: the
// changes that travel in solid blocks are chosen from all of them.
class ChangeBatch {
 public:
  ChangeBatch(ManifestWriter& manifest, Progress& progress, const ItemDataSink& keep)
      : manifest_(manifest), progress_(progress), keep_(keep) {}

  void Item(const std::string& relative, std::string_view action, std::vector<std::string> lines) {
    entries_.push_back({relative, std::string(action), std::move(lines)});
  }

  void Change(const std::string& relative, std::vector<uint8_t> before, std::vector<uint8_t> after) {
    Entry entry{relative};
    // The hashes make the installer refuse a file of another version, and check its work.
    std::vector<uint8_t> source_hash = Sha256(before);
    std::vector<uint8_t> result_hash = Sha256(after);
    entry.SourceHash = HexText(source_hash);
    entry.ResultHash = HexText(result_hash);
    std::copy(source_hash.begin(), source_hash.end(), entry.OldHash.begin());
    std::copy(result_hash.begin(), result_hash.end(), entry.NewHash.begin());
    entry.OldSize = before.size();
    entry.NewSize = after.size();
    entry.Program = IsProgramFile(after);
    entry.OldMarks = ContentMarks(before);
    entry.NewMarks = ContentMarks(after);
    const std::pair<std::string, std::string> key(entry.SourceHash, entry.ResultHash);
    if (!measured_.contains(key) && !measuring_.contains(key)) {
      measuring_.insert(key);
      ++measured_changes_;
      held_ += before.size() + after.size();
      changes_.push_back(std::make_unique<HeldChange>(relative, key, std::move(source_hash), std::move(result_hash),
                                                      std::move(before), std::move(after)));
    }
    entries_.push_back(std::move(entry));
    if (held_ >= kLargestBatch) Finish();
  }

  std::size_t MeasuredChanges() const { return measured_changes_; }

  // Measures the changes held.
  void Finish() {
    // The largest changes first, so that their long pieces do not run on alone at the end.
    std::vector<HeldChange*> largest_first;
    for (const auto& change : changes_) largest_first.push_back(change.get());
    std::stable_sort(largest_first.begin(), largest_first.end(), [](const HeldChange* a, const HeldChange* b) {
      return a->Before.size() + a->After.size() > b->Before.size() + b->After.size();
    });
    for (int stage = 0; stage < FormMeasure::kStages; ++stage) {
      std::vector<std::function<void()>> pieces;
      for (HeldChange* change : largest_first) {
        for (auto& piece : change->Measure.Stage(stage)) pieces.push_back(std::move(piece));
      }
      RunSideBySide(pieces);
    }
    for (const auto& change : changes_) {
      try {
        measured_.emplace(change->Key, change->Measure.Forms());
      } catch (const Error& failure) {
        throw Error("\"" + change->Relative + "\": " + failure.Message());
      }
      std::optional<ItemDataEntry> made = change->Measure.TakeSmallestData(change->SourceHash, change->ResultHash);
      if (keep_ && made) keep_(*made);
    }
    for (; counted_ < entries_.size(); ++counted_) {
      if (entries_[counted_].Action.empty()) progress_.Advance(entries_[counted_].NewSize);
    }
    changes_.clear();
    measuring_.clear();
    held_ = 0;
  }

  // Every changed file, once all are measured, as a block may take it; BlockInManifest's
  // Entries count in the same order as these.
  std::vector<BlockCandidate> Candidates() {
    std::vector<BlockCandidate> candidates;
    std::vector<std::vector<uint64_t>> old_marks, new_marks;
    candidate_entries_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const Entry& entry = entries_[i];
      if (!entry.Action.empty()) continue;
      // A file carried by its content (a gzip file, an archive) stays out: a block would code its
      // compressed bytes, which change throughout.
      const ChangedFileForms& forms = measured_.at({entry.SourceHash, entry.ResultHash});
      if (forms.Smallest() == ChangedFileForm::Delta && forms.DeltaMethod == kDeltaLzmaInflated) continue;
      candidate_entries_.push_back(i);
      candidates.push_back({.Relative = entry.Relative,
                            .OldSize = entry.OldSize,
                            .NewSize = entry.NewSize,
                            .Program = entry.Program,
                            .Alone = forms.SmallestSize(),
                            .OldHash = entry.OldHash,
                            .NewHash = entry.NewHash});
      old_marks.push_back(std::move(entry.OldMarks));
      new_marks.push_back(std::move(entry.NewMarks));
    }
    const std::vector<double> shared = SharedParts(old_marks, new_marks);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      candidates[i].SharedPart = shared[i];
    }
    return candidates;
  }

  // Writes every item: in the order of the files' paths, and a block's members together, in the
  // block's order, where its first member in that order stands.
  void Write(std::vector<BlockInManifest> blocks) {
    std::map<std::size_t, std::size_t> block_of;  // by entry
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      for (std::size_t& member : blocks[b].Entries) {
        member = candidate_entries_.at(member);
        block_of[member] = b;
      }
    }
    std::set<std::size_t> written_blocks;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const auto in_block = block_of.find(i);
      if (in_block == block_of.end()) {
        Write(entries_[i]);
        continue;
      }
      if (!written_blocks.insert(in_block->second).second) continue;
      const BlockInManifest& block = blocks[in_block->second];
      for (std::size_t k = 0; k < block.Entries.size(); ++k) {
        WriteMember(entries_[block.Entries[k]], block,
                    k == 0 ? "Solid block \"" + block.Name + "\": " + std::to_string(block.Entries.size()) +
                                 " files in one stream of " + std::to_string(block.Size) + " bytes, against " +
                                 std::to_string(block.Alone) + " for their smallest forms alone.\n# "
                           : "");
      }
    }
    entries_.clear();
  }

 private:
  // The files of a batch held in memory at most (besides the last one added): diff's peak
  // memory is held to twice bsdiff's on the largest file of the same pair (bench/delta_bench),
  // and a batch of 64 MB took more than that alone on a file server's libraries, where one of
  // 8 MB still keeps both processors busy.
  static constexpr uint64_t kLargestBatch = 8u << 20;

  struct Entry {
    std::string Relative;
    std::string Action;  // empty for a changed file
    std::vector<std::string> Lines;
    std::string SourceHash;  // as the manifest writes them
    std::string ResultHash;
    Sha256Bytes OldHash{};
    Sha256Bytes NewHash{};
    uint64_t OldSize = 0;
    uint64_t NewSize = 0;
    bool Program = false;
    std::vector<uint64_t> OldMarks;  // of a changed file's content, for blocks
    std::vector<uint64_t> NewMarks;
  };

  struct HeldChange {
    HeldChange(const std::string& relative, const std::pair<std::string, std::string>& key,
               std::vector<uint8_t> source_hash, std::vector<uint8_t> result_hash, std::vector<uint8_t> before,
               std::vector<uint8_t> after)
        : Relative(relative), Key(key), SourceHash(std::move(source_hash)), ResultHash(std::move(result_hash)),
          Before(std::move(before)), After(std::move(after)), Measure(Before, After) {}
    std::string Relative;
    std::pair<std::string, std::string> Key;
    std::vector<uint8_t> SourceHash;
    std::vector<uint8_t> ResultHash;
    std::vector<uint8_t> Before;
    std::vector<uint8_t> After;
    FormMeasure Measure;
  };

  // A block's member: a delta item that names its block; its forms alone stay in its comment.
  void WriteMember(const Entry& entry, const BlockInManifest& block, const std::string& comment) {
    const ChangedFileForms& forms = measured_.at({entry.SourceHash, entry.ResultHash});
    manifest_.Item(entry.Relative, "delta",
                   {"from = " + manifest_.OldFile(entry.Relative), "to = " + manifest_.NewFile(entry.Relative),
                    "block = " + block.Name, "source-hash = " + entry.SourceHash, ResultHashLine(entry.ResultHash)},
                   comment + forms.Listing());
  }

  void Write(const Entry& entry) {
    const std::string& relative = entry.Relative;
    if (!entry.Action.empty()) {
      manifest_.Item(relative, entry.Action, entry.Lines);
      return;
    }
    const ChangedFileForms& forms = measured_.at({entry.SourceHash, entry.ResultHash});
    const std::string from_line = "from = " + manifest_.OldFile(relative);
    const std::string to_line = "to = " + manifest_.NewFile(relative);
    const std::string source_hash = "source-hash = " + entry.SourceHash;
    const std::string sizes = forms.Listing();
    switch (forms.Smallest()) {
      case ChangedFileForm::Delta:
        manifest_.Item(relative, "delta",
                       {from_line, to_line, "method = " + std::string(DeltaMethodNameOf(forms.DeltaMethod)),
                        source_hash, ResultHashLine(entry.ResultHash)},
                       sizes);
        break;
      case ChangedFileForm::BytePatch:
        manifest_.Item(relative, "bytes",
                       {from_line, to_line, "check-size = from", source_hash, ResultHashLine(entry.ResultHash),
                        kCompressLine},
                       sizes);
        break;
      case ChangedFileForm::Replacement:
        manifest_.Item(relative, "replace",
                       {"data = " + manifest_.NewFile(relative), source_hash, ResultHashLine(entry.ResultHash),
                        kCompressLine},
                       sizes);
        break;
    }
  }

  ManifestWriter& manifest_;
  Progress& progress_;
  const ItemDataSink& keep_;
  std::size_t measured_changes_ = 0;
  std::vector<Entry> entries_;
  std::size_t counted_ = 0;  // entries whose new file the progress has counted
  std::vector<std::size_t> candidate_entries_;  // by candidate, its entry
  std::vector<std::unique_ptr<HeldChange>> changes_;
  // The hashes of the changes held, and the forms of every change measured.
  std::set<std::pair<std::string, std::string>> measuring_;
  std::map<std::pair<std::string, std::string>, ChangedFileForms> measured_;
  uint64_t held_ = 0;
};

// The name of a block in the manifest: the extension most of its members have ("mod" for boot
// loader modules), made unique with a number.
std::string BlockName(std::span<const BlockCandidate> candidates, const ChosenBlock& block, std::set<std::string>& taken) {
  std::map<std::string, std::size_t> counts;
  for (const std::size_t i : block.Members) {
    const std::string extension = KindExtension(candidates[i].Relative);
    ++counts[extension.empty() ? "files" : extension];
  }
  const auto most = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  std::string name = most->first;
  for (int n = 2; !taken.insert(name).second; ++n) name = most->first + "-" + std::to_string(n);
  return name;
}

// The changes that travel better together, in solid blocks; the blocks' data goes to Keep.
std::vector<BlockInManifest> ChooseBlocks(std::span<const BlockCandidate> candidates, const fs::path& old_folder,
                                          const fs::path& new_folder, Progress& progress, const ItemDataSink& keep) {
  const std::vector<std::vector<std::size_t>> groups =
      BlockGroups(candidates, BlockOrder(candidates), kLargestDiffBlock);
  uint64_t total = 0;
  for (const auto& group : groups) {
    for (const std::size_t i : group) total += candidates[i].OldSize + candidates[i].NewSize;
  }
  const ProgressStage stage(progress, "Making blocks", total);
  const ReadCandidate read = [&](const BlockCandidate& candidate) {
    return BlockFiles{ReadWholeFile(TextOfPath(old_folder / PathOfText(candidate.Relative))),
                      ReadWholeFile(TextOfPath(new_folder / PathOfText(candidate.Relative)))};
  };
  std::vector<BlockInManifest> blocks;
  std::set<std::string> names;
  for (const auto& group : groups) {
    std::optional<ChosenBlock> chosen = ChooseBlock(candidates, group, read);
    for (const std::size_t i : group) progress.Advance(candidates[i].OldSize + candidates[i].NewSize);
    if (!chosen) continue;
    if (keep) {
      std::vector<MemberHashes> members;
      for (const std::size_t i : chosen->Members) members.push_back({candidates[i].OldHash, candidates[i].NewHash});
      keep(ItemDataEntry{BlockKey(members), chosen->Data});
    }
    blocks.push_back({.Name = BlockName(candidates, *chosen, names), .Entries = chosen->Members,
                      .Size = chosen->Data.size(), .Alone = chosen->Alone});
  }
  return blocks;
}

}  // namespace

LinksBelow& LinksBelow::operator+=(const LinksBelow& other) {
  ToFiles += other.ToFiles;
  ToFolders += other.ToFolders;
  ToNoFile += other.ToNoFile;
  return *this;
}

std::string LinksBelow::Warning() const {
  const std::size_t left_out = ToFolders + ToNoFile;
  const std::size_t total = ToFiles + left_out;
  if (total == 0) return {};
  const auto count = [](std::size_t n, const char* one, const char* more) { return std::to_string(n) + (n == 1 ? one : more); };
  std::string text = count(total, " symbolic link", " symbolic links") + ":";
  if (ToFiles > 0) text += " taken as the files they point to (" + std::to_string(ToFiles) + ")";
  if (left_out > 0) {
    if (ToFiles > 0) text += ",";
    std::string why;
    if (ToFolders > 0) why = count(ToFolders, " to a folder", " to folders");
    if (ToNoFile > 0) why += (why.empty() ? "" : ", ") + count(ToNoFile, " that leads to no file", " that lead to no file");
    text += " left out (" + why + ")";
  }
  return text;
}

std::map<std::string, uint64_t> FilesBelow(const fs::path& root, LinksBelow* links) {
  std::error_code error;
  if (!fs::is_directory(root, error)) throw Error("\"" + TextOfPath(root) + "\" is not a folder");
  std::map<std::string, uint64_t> files;
  const auto add = [&](const fs::path& path) {
    std::error_code size_error;
    const uint64_t size = fs::file_size(path, size_error);
    if (size_error) throw Error("Cannot read \"" + TextOfPath(path) + "\": " + size_error.message());
    files.emplace(GenericTextOfPath(path.lexically_relative(root)), size);
  };
  // The iterator does not descend through a link to a folder, so a link back up the tree
  // cannot make it go round.
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::error_code ignored;
    if (!it->is_symlink(ignored)) {
      if (it->is_regular_file(ignored)) add(it->path());
      continue;
    }
    // What the link leads to, through any further links; a loop of links leads nowhere.
    const fs::file_status target = fs::status(it->path(), ignored);
    LinksBelow counted;
    if (fs::is_regular_file(target)) {
      add(it->path());
      counted.ToFiles = 1;
    } else if (fs::is_directory(target)) {
      counted.ToFolders = 1;
    } else {
      counted.ToNoFile = 1;
    }
    if (links != nullptr) *links += counted;
  }
  if (error) throw Error("Cannot list \"" + TextOfPath(root) + "\": " + error.message());
  return files;
}

FolderDiff DiffFolders(const fs::path& old_folder, const fs::path& new_folder, const fs::path& manifest_folder,
                       Progress& progress, const ItemDataSink& keep) {
  ReturnLargeBuffersWhenFreed();
  LinksBelow links;
  const std::map<std::string, uint64_t> old_files = FilesBelow(old_folder, &links);
  const std::map<std::string, uint64_t> new_files = FilesBelow(new_folder, &links);
  uint64_t total = 0;
  for (const auto& [relative, size] : new_files) {
    total += size;
    if (const auto old = old_files.find(relative); old != old_files.end()) total += old->second;
  }

  // Every path of either side once, in order.
  std::map<std::string, int> paths;
  for (const auto& [relative, size] : old_files) paths[relative] |= 1;
  for (const auto& [relative, size] : new_files) paths[relative] |= 2;

  FolderDiff diff;
  if (const std::string warning = links.Warning(); !warning.empty()) diff.Warnings.push_back(warning);
  ManifestWriter manifest(old_folder, new_folder, manifest_folder);
  ChangeBatch batch(manifest, progress, keep);
  std::optional<ProgressStage> stage(std::in_place, progress, "Comparing", total);
  for (const auto& [relative, sides] : paths) {
    if (sides == 1) {
      batch.Item(relative, "delete", {});
      continue;
    }
    if (sides == 2) {
      // The installer makes the folders that a replacement needs.
      if (new_files.at(relative) > 0x7FFFFFFF) throw Error("\"" + relative + "\" is 2 GB or larger, too large for a package");
      const std::vector<uint8_t> added = ReadWholeFile(TextOfPath(new_folder / PathOfText(relative)));
      progress.Advance(added.size());
      batch.Item(relative, "replace",
                 {"data = " + manifest.NewFile(relative), ResultHashLine(HexText(Sha256(added))), kCompressLine});
      continue;
    }
    std::vector<uint8_t> before = ReadWholeFile(TextOfPath(old_folder / PathOfText(relative)));
    std::vector<uint8_t> after = ReadWholeFile(TextOfPath(new_folder / PathOfText(relative)));
    // Making the forms takes longer than reading both files: the old one counts now, the new
    // one once its forms are made.
    progress.Advance(before.size());
    if (before == after) {
      progress.Advance(after.size());
      continue;
    }
    if (before.size() > 0x7FFFFFFF) {
      throw Error("\"" + relative + "\": the old file is 2 GB or larger, too large for a size check");
    }
    batch.Change(relative, std::move(before), std::move(after));
  }
  batch.Finish();
  stage.reset();
  // The blocks' windows come next, the largest buffers of all.
  ReturnFreedMemory();
  const std::vector<BlockCandidate> candidates = batch.Candidates();
  std::vector<BlockInManifest> blocks = ChooseBlocks(candidates, old_folder, new_folder, progress, keep);
  diff.Blocks = blocks.size();
  for (const BlockInManifest& block : blocks) diff.BlockMembers += block.Entries.size();
  batch.Write(std::move(blocks));
  diff.ItemCount = manifest.ItemCount();
  diff.MeasuredChanges = batch.MeasuredChanges();
  diff.Manifest = manifest.Text();
  return diff;
}

}  // namespace sfx
