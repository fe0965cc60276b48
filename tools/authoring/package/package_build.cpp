#include "authoring/package/package_build.h"

#include <algorithm>
#include <utility>

#include "authoring/codec/block_encode.h"
#include "authoring/codec/byte_diff.h"
#include "authoring/codec/delta_encode.h"
#include "authoring/codec/lzma_encode.h"
#include "authoring/codec/patch_writer.h"
#include "authoring/package/package_writer.h"
#include "authoring/platform/code_page.h"
#include "authoring/platform/content_hash.h"
#include "authoring/platform/file_io.h"
#include "authoring/platform/utf8_path.h"
#include "base/error.h"
#include "codec/damaged_data.h"
#include "package/item_data.h"
#include "package/picture.h"
#include "package/update_file.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

// The package counts lengths in 32-bit signed numbers.
constexpr uint64_t kLargestData = 0x7FFFFFFF;

class Builder {
 public:
  Builder(const Manifest& manifest, const fs::path& folder, Progress& progress, ItemLayout layout,
          SettingsForm settings_form, CachedItemData* cached)
      : manifest_(manifest), folder_(folder), progress_(progress), layout_(layout), settings_form_(settings_form),
        cached_(cached) {}

  std::vector<uint8_t> Build() {
    CheckShownTexts();
    const ProgressStage stage(progress_, "Reading", InputSize());
    UpdateSource update = manifest_.Settings;
    if (manifest_.Document) update.DocumentText = DocumentText(*manifest_.Document);
    std::vector<uint8_t> picture;
    if (manifest_.Picture) picture = Picture(*manifest_.Picture);
    // A block's items follow one another (the manifest reader sees to it).
    for (std::size_t first = 0, end = 0; first < manifest_.Items.size(); first = end) {
      const std::string& block = manifest_.Items[first].Block;
      end = first + 1;
      if (block.empty()) {
        update.Items.push_back(Item(manifest_.Items[first]));
        continue;
      }
      while (end < manifest_.Items.size() && manifest_.Items[end].Block == block) ++end;
      Block(std::span(manifest_.Items).subspan(first, end - first), update.Items);
    }

    IniFile ini = PackageIni(update, picture, layout_, settings_form_);
    // The items' data now lives in the container twice; only one copy is needed from here on.
    update.Items = {};
    std::vector<uint8_t> package = WriteIni(ini);
    if (package.size() > kLargestData) Fail(0, "the package is 2 GB or larger");
    return package;
  }

 private:
  [[noreturn]] void Fail(int line, const std::string& problem) const {
    throw Error(ManifestMessage(manifest_.Source, line, problem));
  }

  // Every run shows these: without them the window has no caption, the setup page says "This
  // is the Update program for" and stops, and the start button is blank.
  void CheckShownTexts() const {
    const UpdateSource& settings = manifest_.Settings;
    std::vector<std::string> missing;
    for (const auto& [key, text] : {std::pair{"product", &settings.ProjectName}, std::pair{"caption", &settings.FormCaption},
                                     std::pair{"button", &settings.ButtonCaption}}) {
      if (text->empty()) missing.push_back(std::string("\"").append(key).append("\""));
    }
    if (missing.empty()) return;
    std::string keys;
    for (std::size_t i = 0; i < missing.size(); ++i) {
      if (i > 0) keys += i + 1 == missing.size() ? " and " : ", ";
      keys += missing[i];
    }
    Fail(manifest_.SettingsLine,
         "fill in " + keys + " in [update]: the installer shows " + (missing.size() == 1 ? "it" : "them"));
  }

  std::vector<uint8_t> Read(const ManifestFile& file) const {
    std::vector<uint8_t> bytes;
    try {
      bytes = ReadWholeFile(TextOfPath(folder_ / PathOfText(file.Path)));
    } catch (const Error& failure) {
      Fail(file.Line, failure.Message());
    }
    if (bytes.size() > kLargestData) Fail(file.Line, "\"" + file.Path + "\" is 2 GB or larger");
    progress_.Advance(bytes.size());
    return bytes;
  }

  // The document is shown in a Windows text box, whose lines end in CR LF.
  std::string DocumentText(const ManifestFile& file) const {
    const std::vector<uint8_t> bytes = Read(file);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) lines.push_back('\r');
      lines.push_back(text[i]);
    }
    try {
      return EncodeToCodePage(lines, manifest_.CodePage);
    } catch (const Error& failure) {
      Fail(file.Line, "\"" + file.Path + "\": " + failure.Message());
    }
  }

  // Checked with the installer's own decoder, so that what builds is what the page can show.
  std::vector<uint8_t> Picture(const ManifestFile& file) const {
    std::vector<uint8_t> bytes = Read(file);
    try {
      TPicture picture;
      picture.LoadFromBmp(bytes);
    } catch (const std::exception& failure) {
      Fail(file.Line, "\"" + file.Path + "\" is not a BMP picture that the installer can show: " + MessageOf(failure));
    }
    return bytes;
  }

  UpdateItemSource Item(const ManifestItem& item) const {
    UpdateItemSource source{.OriginName = item.Name, .Path = item.Folder, .Action = item.Action,
                            .SourceHash = item.SourceHash, .ResultHash = item.ResultHash};
    if (item.CheckSize) {
      source.CheckSize = 1;
      source.Size = *item.CheckSize;
    }
    switch (item.Action) {
      case ActionReplaceFile:
        source.Data = Read(*item.Data);
        CheckHash(item.ResultHash, item.ResultHashLine, Sha256(source.Data), *item.Data);
        break;
      case ActionBytePatch: {
        const std::vector<uint8_t> from = Read(*item.From);
        const std::vector<uint8_t> to = Read(*item.To);
        CheckHash(item.SourceHash, item.SourceHashLine, Sha256(from), *item.From);
        CheckHash(item.ResultHash, item.ResultHashLine, Sha256(to), *item.To);
        source.Data = ComputeBytePatch(from, to);
        if (item.CheckSizeOfFrom) {
          source.CheckSize = 1;
          source.Size = static_cast<int32_t>(from.size());
        }
        break;
      }
      case ActionResourcePatch:
        source.Data = ResourcePatch(item);
        break;
      case ActionRebuildFile:
        Delta(item, source);
        break;
      default:
        break;
    }
    if (source.Data.size() > kLargestData) Fail(item.Line, "the item's data is 2 GB or larger");
    // The installer holds a patch whole while it applies it, and refuses a larger one as damaged.
    if (item.Action == ActionBytePatch || item.Action == ActionResourcePatch) CheckPatchSize(item, source.Data.size());
    if (item.Compress && !source.Data.empty()) Compress(source);
    return source;
  }

  void CheckPatchSize(const ManifestItem& item, uint64_t size) const {
    if (size <= kLargestPatchData) return;
    const std::string limit = std::to_string(kLargestPatchData >> 20) + " MB";
    if (item.Action == ActionBytePatch) {
      Fail(item.Line, "the byte patch is " + std::to_string(size) + " bytes, more than an installer takes (" + limit +
                          "): make the item a delta or a replacement");
    }
    Fail(item.Line, "the resource patch is " + std::to_string(size) + " bytes, more than an installer takes (" + limit +
                        ")");
  }

  // A delta needs the content it was made from, and its result is checked: both hashes come
  // from the files, so that they can never be stale.
  void Delta(const ManifestItem& item, UpdateItemSource& source) const {
    const std::vector<uint8_t> from = Read(*item.From);
    const std::vector<uint8_t> to = Read(*item.To);
    source.SourceHash = Sha256(from);
    source.ResultHash = Sha256(to);
    CheckHash(item.SourceHash, item.SourceHashLine, source.SourceHash, *item.From);
    CheckHash(item.ResultHash, item.ResultHashLine, source.ResultHash, *item.To);
    std::optional<std::vector<uint8_t>> delta;
    if (cached_ && item.DeltaMethod) {
      delta = cached_->Delta(*item.DeltaMethod, from, to, source.SourceHash, source.ResultHash);
    }
    if (!delta) delta = SmallestDelta(from, to, item.DeltaMethod);
    if (!delta) {
      Fail(item.Line, item.DeltaMethod ? "the files are too large for this delta method"
                                       : "the files are too large for every delta method");
    }
    source.Data = std::move(*delta);
    source.DecodedSize = static_cast<int32_t>(to.size());
  }

  // A solid block: an item for each member, which rebuilds its file from the one stream they
  // all share. The hashes come from the files, as a delta's do; the members' item indices are
  // where they go in Items.
  void Block(std::span<const ManifestItem> members, std::vector<UpdateItemSource>& items) const {
    const ManifestItem& head = members.front();
    uint64_t window = 0;
    for (const ManifestItem& member : members) window += SizeOf(member.From) + SizeOf(member.To);
    if (window > kLargestBlockWindow) {
      Fail(head.BlockLine, "block \"" + head.Block + "\" holds " + std::to_string(window) +
                               " bytes of old and new files, more than an installer holds (" +
                               std::to_string(kLargestBlockWindow >> 20) + " MB): split it into smaller blocks");
    }
    const std::size_t first = items.size();
    std::vector<std::vector<uint8_t>> files;
    files.reserve(2 * members.size());
    std::vector<BlockSource> sources;
    std::vector<MemberHashes> hashes;
    for (const ManifestItem& member : members) {
      const std::vector<uint8_t>& from = files.emplace_back(Read(*member.From));
      const std::vector<uint8_t>& to = files.emplace_back(Read(*member.To));
      UpdateItemSource& source = items.emplace_back(UpdateItemSource{
          .OriginName = member.Name, .Path = member.Folder, .Action = member.Action,
          .DecodedSize = static_cast<int32_t>(to.size()), .SourceHash = Sha256(from), .ResultHash = Sha256(to)});
      CheckHash(member.SourceHash, member.SourceHashLine, source.SourceHash, *member.From);
      CheckHash(member.ResultHash, member.ResultHashLine, source.ResultHash, *member.To);
      if (member.CheckSize) {
        source.CheckSize = 1;
        source.Size = *member.CheckSize;
      }
      if (items.size() > first + 1) source.SharesDataOf = static_cast<int32_t>(first);
      sources.push_back({.Item = static_cast<uint32_t>(items.size() - 1), .Old = from, .New = to});
    }
    // Read once the whole block is in: the hashes' vectors do not move after that.
    for (std::size_t i = first; i < items.size(); ++i) hashes.push_back({items[i].SourceHash, items[i].ResultHash});
    if (std::all_of(sources.begin(), sources.end(), [](const BlockSource& s) { return s.New.empty(); })) {
      Fail(head.BlockLine, "block \"" + head.Block + "\" makes nothing: the new versions of its files are all empty");
    }
    std::optional<std::vector<uint8_t>> block;
    if (cached_) block = cached_->Block(sources, hashes);
    if (!block) block = EncodeBlock(sources);
    items[first].Data = std::move(*block);
  }

  // Stored compressed only when that is smaller: the installer then decodes it.
  void Compress(UpdateItemSource& source) const {
    std::optional<std::vector<uint8_t>> compressed;
    if (cached_) compressed = cached_->Compressed(source.Data);
    if (!compressed) compressed = EncodeLzmaData(source.Data);
    if (compressed->empty() || compressed->size() >= source.Data.size()) return;
    source.Codec = kCodecLzma;
    source.DecodedSize = static_cast<int32_t>(source.Data.size());
    source.Data = std::move(*compressed);
  }

  // A hash the manifest gives for a file it also names must be that file's (Actual): a stale
  // one would make every installer skip or refuse the item.
  void CheckHash(const std::vector<uint8_t>& hash, int line, const std::vector<uint8_t>& actual,
                 const ManifestFile& file) const {
    if (!hash.empty() && actual != hash) Fail(line, "the hash is not that of \"" + file.Path + "\" (" + HexText(actual) + ")");
  }

  std::vector<uint8_t> ResourcePatch(const ManifestItem& item) const {
    std::vector<ResourceEntrySource> entries;
    for (const ManifestResource& resource : item.Resources) {
      ResourceEntrySource entry{.Type = resource.Type, .Name = resource.Name, .LanguageId = resource.Language};
      if (resource.Data) {
        entry.Data = Read(*resource.Data);
        // The patch format tells a deletion by its empty data.
        if (entry.Data.empty()) Fail(resource.Line, "\"" + resource.Data->Path + "\" is empty, and an empty resource deletes it: write \"delete\" for that");
      }
      entries.push_back(std::move(entry));
    }
    return WriteResourcePatch(entries);
  }

  uint64_t SizeOf(const std::optional<ManifestFile>& file) const {
    if (!file) return 0;
    std::error_code error;
    const auto size = fs::file_size(folder_ / PathOfText(file->Path), error);
    return error ? 0 : size;
  }

  // The total size of the files to read; a file that cannot be read counts as empty.
  uint64_t InputSize() const {
    uint64_t total = SizeOf(manifest_.Document) + SizeOf(manifest_.Picture);
    for (const ManifestItem& item : manifest_.Items) {
      total += SizeOf(item.Data) + SizeOf(item.From) + SizeOf(item.To);
      for (const ManifestResource& resource : item.Resources) total += SizeOf(resource.Data);
    }
    return total;
  }

  const Manifest& manifest_;
  const fs::path& folder_;
  Progress& progress_;
  ItemLayout layout_;
  SettingsForm settings_form_;
  CachedItemData* cached_;  // not owned; none: every form made here
};

}  // namespace

std::vector<uint8_t> BuildPackage(const Manifest& manifest, const fs::path& folder, Progress& progress,
                                  ItemLayout layout, SettingsForm settings_form, CachedItemData* cached) {
  return Builder(manifest, folder, progress, layout, settings_form, cached).Build();
}

InstallerIdentity BuildIdentity(const Manifest& manifest, const fs::path& folder, const std::string& output_name) {
  const ManifestIdentity& given = manifest.Identity;
  InstallerIdentity identity;
  if (given.Icon) {
    const auto fail = [&](const std::string& problem) {
      throw Error(ManifestMessage(manifest.Source, given.Icon->Line, "\"" + given.Icon->Path + "\": " + problem));
    };
    try {
      identity.Icon = IconResourcesFromIco(ReadWholeFile(TextOfPath(folder / PathOfText(given.Icon->Path))));
    } catch (const Error& failure) {
      fail(failure.Message());
    }
  }
  if (!given.ProductVersion.empty()) {
    const std::string internal = TextOfPath(PathOfText(output_name).stem());
    identity.VersionInfo = VersionInfoResource({.Version = given.Version,
                                                .CompanyName = given.CompanyName,
                                                .ProductName = given.ProductName,
                                                .ProductVersion = given.ProductVersion,
                                                .FileDescription = given.FileDescription,
                                                .LegalCopyright = given.LegalCopyright,
                                                .OriginalFilename = output_name,
                                                .InternalName = internal});
  }
  return identity;
}

}  // namespace sfx
