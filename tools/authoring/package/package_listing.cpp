/*
 * Turns a package's bytes into a readable text listing. PackageIn finds the package inside an
 * installer, or takes the bytes as the package, and ListPackage loads them into a TUpdateFile for
 * Lister. Lister first appends one settings line per field to out_, then builds a Row for each
 * item with its storage and patch details, sizes the columns over every row including the header,
 * and writes padded lines with each item's details indented beneath it. A failure to decode one
 * item's data is caught for that item and listed as the reason the installer would skip it, so the
 * listing goes on to the next item.
 */
#include "authoring/package/package_listing.h"

#include <algorithm>
#include <set>
#include <vector>

#include "authoring/codec/delta_encode.h"
#include "authoring/pe/pe_resources.h"
#include "authoring/pe/resource_type_names.h"
#include "authoring/package/package_names.h"
#include "authoring/platform/content_hash.h"
#include "base/byte_reader.h"
#include "base/error.h"
#include "base/text.h"
#include "codec/block_data.h"
#include "codec/byte_patch_data.h"
#include "codec/damaged_data.h"
#include "codec/resource_patch_data.h"
#include "package/item_data.h"
#include "package/patch_data.h"
#include "package/update_file.h"
#include "ui/pages/web_label.h"

namespace sfx {
namespace {

// The resource name that PackageIn looks for among RCDATA resources and names in its error.
constexpr const char* kPackageName = "LR4";

std::string ActionName(int32_t action) {
  switch (action) {
    case ActionResourcePatch: return "resources";
    case ActionBytePatch: return "bytes";
    case ActionReplaceFile: return "replace";
    case ActionDeleteFile: return "delete";
    case ActionRunFile: return "run";
    case ActionRebuildFile: return "delta";
    // An unknown action is listed with its number, so 9 comes out as "none (9)" instead of
    // failing.
    default: return std::string("none (").append(IntToStr(action)).append(")");
  }
}

class Lister {
 public:
  explicit Lister(const TUpdateFile& update) : update_(update) {}

  // Settings come first, then a blank line and the item table; out_ is moved out at the end.
  std::string List() {
    Setting("Product", Text(update_.ProjectName));
    Setting("Destination", NameOf(update_, update_.DefaultDir));
    Setting("Caption", Text(update_.FormCaption));
    Setting("Button", Text(update_.ButtonCaption));
    // Only Language 0 and 1 get a name; any other value is shown as its bare number.
    Setting("Language", update_.Language == 0 ? "ru (0)" : update_.Language == 1 ? "en (1)" : IntToStr(update_.Language));
    if (update_.DocumentText.empty()) {
      Setting("Document", "none");
    } else {
      // DocumentType 1 reads as a guide and every other value as a license; the size counts stored
      // bytes.
      Setting("Document", std::string(update_.DocumentType == 1 ? "guide" : "license") + ", " +
                              IntToStr(static_cast<int64_t>(update_.DocumentText.size())) + " bytes");
    }
    Setting("Picture", update_.Picture.Empty()
                           ? std::string("none")
                           : IntToStr(update_.Picture.Width()) + " x " + IntToStr(update_.Picture.Height()));
    Setting("Author", Text(update_.AutorName));
    Setting("Mail", Text(update_.AutorMail));
    Setting("Web", Text(update_.AutorWWW));
    Setting("Web label", WebLabelText());
    if (update_.AllOrNothing != 0) Setting("Run", "all or nothing");
    if (update_.NamesUtf8 != 0) Setting("Names", "in UTF-8");
    Setting("Items", IntToStr(static_cast<int64_t>(update_.Items.size())) +
                         (update_.ItemsInTable() ? ", in an item table" : ""));
    out_ += "\n";
    ListItems();
    return std::move(out_);
  }

 private:
  std::string Text(const std::string& bytes) const { return TextOf(update_, bytes); }

  // The link label at the foot of the pages as the installer shows it.
  std::string WebLabelText() const {
    const WebLabel label = PickWebLabel(update_);
    // Three outcomes: hidden, the default text that opens nothing, or the package's own text, with
    // its address when PickWebLabel gave one.
    if (!label.Shown) return "hidden";
    if (!label.FromPackage) return "default (" + label.Text + ", opens nothing)";
    // Built in steps: GCC 12's optimiser warns of a false overlap in "\"" + text.
    std::string text(1, '"');
    text.append(Text(label.Text)).push_back('"');
    // With no address picked, the raw WebAddress is quoted so the reader sees what was refused.
    if (label.Address.empty()) return text + ", opens nothing: the installer refuses the address \"" + Text(update_.WebAddress) + "\"";
    return text + ", opens " + label.Address;
  }

  void Setting(const std::string& name, const std::string& value) {
    // Values start at column 13; every name passed here is shorter, the longest being
    // "Destination" at 11.
    out_ += name + std::string(13 - name.size(), ' ') + value + "\n";
  }

  // One line of the item table as text columns, with Details printed indented beneath it.
  struct Row {
    std::string Index, Action, Target, Data, Check;
    std::vector<std::string> Details;
  };

  std::string TypeKey(const ResourceKey& key) const {
    // A numbered type with a known name shows that name; unknown numbers and text types fall back
    // to NameKey.
    if (!key.IsText()) {
      const std::string_view name = ResourceTypeName(key.Id);
      if (!name.empty()) return std::string(name);
    }
    return NameKey(key);
  }

  std::string NameKey(const ResourceKey& key) const {
    return key.IsText() ? std::string("\"").append(Text(key.Text)).append("\"") : IntToStr(key.Id);
  }

  // How the data is stored, and the hashes the installer checks.
  std::vector<std::string> StorageDetails(const TFileItem& item, std::size_t index) {
    std::vector<std::string> details;
    // Only data stored under a codec gets this line, giving both stored and decoded sizes.
    if (item.Codec != kCodecStored) {
      const std::string codec = item.Codec == kCodecLzma ? std::string("lzma") : "codec " + IntToStr(item.Codec);
      details.push_back(codec + ", " + IntToStr(item.DataSize) + " bytes stored, " + IntToStr(item.DecodedSize) +
                        " decoded");
    }
    // A stored rebuild item whose first byte is kDeltaBlock is a solid-block member; any other
    // rebuild item holds one delta whose first byte names its method.
    if (item.Action == ActionRebuildFile && item.Codec == kCodecStored && !item.Data.empty() &&
        item.Data[0] == kDeltaBlock) {
      details.push_back(BlockDetail(item, index));
    } else if (item.Action == ActionRebuildFile) {
      // Empty data, or a first byte with no method name, is listed as of an unknown method.
      const std::string_view method = item.Data.empty() ? std::string_view() : DeltaMethodNameOf(item.Data[0]);
      details.push_back("delta " + (method.empty() ? std::string("of an unknown method") : "by " + std::string(method)) +
                        ", " + IntToStr(item.DataSize) + " bytes stored, " + IntToStr(item.DecodedSize) + " rebuilt");
    }
    if (!item.SourceHash.empty()) details.push_back("source sha256 " + HexText(item.SourceHash));
    if (!item.ResultHash.empty()) details.push_back("result sha256 " + HexText(item.ResultHash));
    return details;
  }

  // Where the item stands in its block; the block's size with the first of its members listed,
  // as every member carries the same bytes.
  std::string BlockDetail(const TFileItem& item, std::size_t index) {
    try {
      const BlockData block = ReadBlockData(item.Data);
      // The member is found by comparing its Item with this item's own index; an item missing from
      // its block's list is reported as damaged.
      const auto member = std::find_if(block.Members.begin(), block.Members.end(),
                                       [&](const BlockMember& m) { return m.Item == index; });
      if (member == block.Members.end()) ThrowDamagedData();
      // Positions count from 1: the first entry of Members is "member 1".
      std::string text = "member " + IntToStr(member - block.Members.begin() + 1) + " of a solid block of " +
                         IntToStr(static_cast<int64_t>(block.Members.size())) + ", ";
      // The set is keyed by where the data lies, so only the first member listed whose Data points
      // at those bytes shows the stored size.
      if (blocks_listed_.insert(item.Data.data()).second) text += IntToStr(item.DataSize) + " bytes stored, ";
      return text + IntToStr(item.DecodedSize) + " rebuilt";
    } catch (const std::exception& failure) {
      // A block that cannot be read becomes a detail line instead of ending the listing.
      return std::string("the installer would skip this item: ").append(MessageOf(failure));
    }
  }

  std::vector<std::string> PatchDetails(const TFileItem& stored) const {
    std::vector<std::string> details;
    try {
      // Listed as the installer sees it: decoded first.
      const PlainItem plain(stored);
      const TFileItem& item = plain.Item();
      const std::span<const uint8_t> data = PatchDataOf(item);
      if (item.Action == ActionBytePatch) {
        const BytePatch patch = ParseBytePatch(data);
        details.push_back("new length " + IntToStr(patch.NewLength) + ", mode " + IntToStr(patch.PatchMode) + ", " +
                          IntToStr(patch.RecordCount) + (patch.RecordCount == 1 ? " record" : " records"));
      } else {
        for (const ResourcePatchEntry& entry : ParseResourcePatch(data)) {
          const std::string key = TypeKey(entry.Type) + " " + NameKey(entry.Name) + " language " + IntToStr(entry.LanguageId);
          // An entry with empty data is a deletion in the patch format, so it is listed as
          // "delete" with no size.
          details.push_back(entry.ResourceData.empty()
                                ? std::string("delete ").append(key)
                                : std::string("put ").append(key).append(", ").append(IntToStr(static_cast<int64_t>(entry.ResourceData.size()))).append(" bytes"));
        }
      }
    } catch (const std::exception& failure) {
      details.push_back(std::string("the installer would skip this item: ").append(MessageOf(failure)));
    }
    return details;
  }

  void ListItems() {
    std::vector<Row> rows;
    // The header row takes part in the width pass, so each column is at least as wide as its
    // heading.
    rows.push_back({"#", "Action", "Target", "Data", "Size check", {}});
    for (std::size_t i = 0; i < update_.Items.size(); ++i) {
      const TFileItem& item = update_.Items[i];
      std::string target = NameOf(update_, item.Path);
      // Path "Bin" with name "a.dll" gives "Bin\a.dll"; a Path already ending in a backslash is
      // not doubled, and an empty Path gives the bare name.
      if (!target.empty() && target.back() != '\\') target += '\\';
      target += NameOf(update_, item.OriginName);
      Row row{IntToStr(static_cast<int64_t>(i)), ActionName(item.Action), target, IntToStr(item.DataSize),
              item.CheckSize == 1 ? IntToStr(item.Size) : "-", {}};
      row.Details = StorageDetails(item, i);
      if (item.Action == ActionBytePatch || item.Action == ActionResourcePatch) {
        for (std::string& detail : PatchDetails(item)) row.Details.push_back(std::move(detail));
      } else if (item.Codec != kCodecStored) {
        try {
          const PlainItem plain(item);
        } catch (const std::exception& failure) {
          row.Details.push_back(std::string("the installer would skip this item: ").append(MessageOf(failure)));
        }
      }
      rows.push_back(std::move(row));
    }
    // Check is the last column, so it is written unpadded and needs no width.
    std::size_t widths[4] = {};
    for (const Row& row : rows) {
      widths[0] = std::max(widths[0], row.Index.size());
      widths[1] = std::max(widths[1], row.Action.size());
      // Targets are measured in characters, as names may hold non-ASCII UTF-8.
      widths[2] = std::max(widths[2], Columns(row.Target));
      widths[3] = std::max(widths[3], row.Data.size());
    }
    for (const Row& row : rows) {
      std::string line = Pad(row.Index, widths[0], true) + "  " + Pad(row.Action, widths[1], false) + "  " +
                         Pad(row.Target, widths[2], false) + "  " + Pad(row.Data, widths[3], true) + "  " + row.Check;
      out_ += line + "\n";
      // Details start past the index column and its gap, plus two more spaces.
      for (const std::string& detail : row.Details) out_ += std::string(widths[0] + 2, ' ') + "  " + detail + "\n";
    }
  }

  // Characters, not bytes, of a UTF-8 text: what a terminal column counts.
  static std::size_t Columns(const std::string& text) {
    // Counts every byte that is not a continuation byte (10xxxxxx): "é", bytes C3 A9, counts once.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  }

  static std::string Pad(const std::string& text, std::size_t width, bool right) {
    // std::min leaves a text wider than Width unpadded instead of wrapping the fill size around.
    const std::string fill(width - std::min(width, Columns(text)), ' ');
    return right ? fill + text : text + fill;
  }

  const TUpdateFile& update_;
  // The listing built up by List, Setting and ListItems.
  std::string out_;
  // The blocks whose size the listing gave, by where their bytes lie.
  std::set<const uint8_t*> blocks_listed_;
};

}  // namespace

std::span<const uint8_t> PackageIn(std::span<const uint8_t> file) {
  // Input that is not a PE file is taken to be a bare package.
  if (!IsPeFile(file)) return file;
  const ResourceList resources = ReadResources(PeImage(file));
  const ResourceId type = ResourceId::Numbered(kRtRcData);
  const ResourceId name = ResourceId::Named(kPackageName);
  for (const ResourceEntry& entry : resources) {
    // The first RCDATA entry with this name wins.
    if (entry.Type == type && entry.Name == name) return entry.Data;
  }
  throw Error(std::string("Resource ") + kPackageName + " not found");
}

std::string ListPackage(std::span<const uint8_t> package) {
  TUpdateFile update;
  ByteReader stream(package);
  OutOfMemoryAsError([&] { update.LoadFromStream(stream); });
  // Lister keeps a reference to update, which lives until List has returned.
  return Lister(update).List();
}

}  // namespace sfx
