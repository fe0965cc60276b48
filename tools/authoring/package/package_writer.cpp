#include "authoring/package/package_writer.h"

#include <algorithm>
#include <unordered_map>

#include "authoring/codec/lzma_encode.h"
#include "base/byte_writer.h"
#include "base/error.h"
#include "base/fnv1a.h"
#include "base/little_endian.h"
#include "base/text.h"
#include "package/update_file.h"

namespace sfx {
namespace {

constexpr std::size_t kLargestBlob = 0x7FFFFFFF;

// The data of Update's item at Index: its own, or that of the block member it shares.
const std::vector<uint8_t>& DataOf(const UpdateSource& update, std::size_t index) {
  const UpdateItemSource& item = update.Items[index];
  if (item.SharesDataOf < 0) return item.Data;
  if (static_cast<std::size_t>(item.SharesDataOf) >= index) throw Error("a block member shares the data of a later item");
  return update.Items[static_cast<std::size_t>(item.SharesDataOf)].Data;
}

// The item's keys, with Where (the data's own blob, or its place in the shared data) after
// DataSize when it has Data. A missing key reads as empty or 0, so only the others are
// written, which saves about a hundred bytes an item, and an update of a few hundred small
// patches is mostly items.
void AddItemKeys(IniSection& section, const UpdateItemSource& item, std::span<const uint8_t> data, IniValue where) {
  section.Values = {StrValue("OriginName", item.OriginName), IntValue("Action", item.Action)};
  if (!item.UpdateName.empty()) section.Values.push_back(StrValue("UpdateName", item.UpdateName));
  if (!item.Path.empty()) section.Values.push_back(StrValue("Path", item.Path));
  if (!data.empty()) {
    section.Values.push_back(IntValue("DataSize", static_cast<int32_t>(data.size())));
    section.Values.push_back(std::move(where));
  }
  if (item.CheckSize != 0) section.Values.push_back(BoolValue("CheckSize", item.CheckSize));
  if (item.CheckCRC != 0) section.Values.push_back(BoolValue("CheckCRC", item.CheckCRC));
  if (item.Size != 0) section.Values.push_back(IntValue("Size", item.Size));
  if (item.CRC != 0) section.Values.push_back(IntValue("CRC", item.CRC));
  // A package that uses neither stays as every installer before them reads it.
  if (item.Codec != 0) section.Values.push_back(IntValue("Codec", item.Codec));
  if (item.Codec != 0 || item.Action == ActionRebuildFile) {
    section.Values.push_back(IntValue("DecodedSize", item.DecodedSize));
  }
  if (!item.SourceHash.empty()) section.Values.push_back(BlobValue("SourceHash", item.SourceHash));
  if (!item.ResultHash.empty()) section.Values.push_back(BlobValue("ResultHash", item.ResultHash));
}

std::string ItemSectionName(std::size_t index) { return "UpdateItem" + IntToStr(static_cast<int64_t>(index)); }

// Every item's data once, one after another, as the payload of a blob value; items with the
// same data point to the same bytes (an update often carries one change for several copies of
// a file). The payload is built in place: a package can be hundreds of megabytes.
class SharedItemData {
 public:
  SharedItemData() : payload_(kSizeField, 0) {}

  // Where Data lies in the blob.
  std::size_t Place(const std::vector<uint8_t>& data) {
    const uint64_t hash = Fnv1a64(data);
    const auto [first, last] = placed_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      if (kSizeField + it->second + data.size() > payload_.size()) continue;
      if (std::ranges::equal(std::span(payload_).subspan(kSizeField + it->second, data.size()), data)) {
        return it->second;
      }
    }
    const std::size_t offset = payload_.size() - kSizeField;
    if (offset + data.size() > kLargestBlob) throw Error("the package's item data is 2 GB or larger");
    payload_.insert(payload_.end(), data.begin(), data.end());
    placed_.emplace(hash, offset);
    return offset;
  }

  IniValue TakeBlob(std::string key) {
    PutU32(payload_, 0, static_cast<uint32_t>(payload_.size() - kSizeField));
    return {std::move(key), 2, std::move(payload_)};
  }

 private:
  static constexpr std::size_t kSizeField = 4;
  std::vector<uint8_t> payload_;
  std::unordered_multimap<uint64_t, std::size_t> placed_;
};

// Adds the setting Key of Bytes: As_is, or, where Form allows it and that is smaller, Bytes
// compressed with Key + "Size" the size they decode to.
void AddSetting(IniSection& settings, const std::string& key, std::span<const uint8_t> bytes, IniValue as_is,
                SettingsForm form) {
  if (form == SettingsForm::CompressedWhereSmaller && !bytes.empty()) {
    IniValue size = IntValue(key + "Size", static_cast<int32_t>(bytes.size()));
    IniValue compressed = BlobValue(key, EncodeLzmaData(bytes));
    if (size.Key.size() + size.Payload.size() + compressed.Payload.size() < as_is.Payload.size()) {
      settings.Values.push_back(std::move(size));
      settings.Values.push_back(std::move(compressed));
      return;
    }
  }
  settings.Values.push_back(std::move(as_is));
}

}  // namespace

IniSection& IniFile::Add(std::string name) {
  Sections.push_back(IniSection{std::move(name), {}, std::nullopt});
  return Sections.back();
}

IniSection* IniFile::Find(std::string_view name) {
  for (auto& section : Sections) {
    if (SameTextAscii(section.Name, name)) return &section;
  }
  return nullptr;
}

IniValue IntValue(std::string key, int32_t value) {
  ByteWriter w;
  w.WriteI32(value);
  return {std::move(key), 0, w.TakeBytes()};
}

IniValue StrValue(std::string key, std::string_view value) {
  ByteWriter w;
  w.WriteCountedString(value);
  return {std::move(key), 1, w.TakeBytes()};
}

IniValue BlobValue(std::string key, std::span<const uint8_t> bytes) {
  ByteWriter w;
  w.WriteI32(static_cast<int32_t>(bytes.size()));
  w.WriteBytes(bytes);
  return {std::move(key), 2, w.TakeBytes()};
}

IniValue BoolValue(std::string key, uint8_t value) { return {std::move(key), 5, {value}}; }

IniValue EightValue(std::string key, int32_t type, uint64_t value) {
  ByteWriter w;
  w.WriteU64(value);
  return {std::move(key), type, w.TakeBytes()};
}

std::vector<uint8_t> WriteIni(const IniFile& file) {
  // Sized up front: a package can be hundreds of megabytes, and growing it step by step
  // would hold the old and the new buffer at once.
  std::size_t size = 16 + file.Magic.size();
  for (const auto& section : file.Sections) {
    size += 8 + section.Name.size();
    for (const auto& value : section.Values) size += 8 + value.Key.size() + value.Payload.size();
  }
  ByteWriter w;
  w.Reserve(size);
  w.WriteCountedString(file.Magic);
  w.WriteI32(file.Version);
  w.WriteI32(file.SectionCount.value_or(static_cast<int32_t>(file.Sections.size())));
  for (const auto& section : file.Sections) {
    w.WriteCountedString(section.Name);
    w.WriteI32(section.ValueCount.value_or(static_cast<int32_t>(section.Values.size())));
    for (const auto& value : section.Values) {
      w.WriteCountedString(value.Key);
      w.WriteI32(value.Type);
      w.WriteBytes(value.Payload);
    }
  }
  return w.TakeBytes();
}

IniFile PackageIni(const UpdateSource& update, std::span<const uint8_t> picture, ItemLayout layout,
                   SettingsForm settings_form) {
  IniFile file;
  IniSection& settings = file.Add("_Initialize_");
  const std::span<const uint8_t> document(reinterpret_cast<const uint8_t*>(update.DocumentText.data()),
                                          update.DocumentText.size());
  settings.Values = {
      StrValue("ProjectName", update.ProjectName),   StrValue("DefaultDir", update.DefaultDir),
      BoolValue("Compress", update.Compress),        StrValue("FormCaption", update.FormCaption),
      IntValue("Language", update.Language),         StrValue("ButtonCaption", update.ButtonCaption),
      IntValue("DocumentType", update.DocumentType),
  };
  AddSetting(settings, "DocumentText", document, StrValue("DocumentText", update.DocumentText), settings_form);
  settings.Values.insert(settings.Values.end(),
                         {StrValue("AutorName", update.AutorName), StrValue("AutorMail", update.AutorMail),
                          StrValue("AutorWWW", update.AutorWWW),
                          IntValue("FileCount", static_cast<int32_t>(update.Items.size()))});
  if (!picture.empty()) AddSetting(settings, "Picture", picture, BlobValue("Picture", picture), settings_form);
  if (!update.WebLabel.empty()) settings.Values.push_back(StrValue("WebLabel", update.WebLabel));
  if (!update.WebAddress.empty()) settings.Values.push_back(StrValue("WebAddress", update.WebAddress));
  if (update.WebLabelHidden != 0) settings.Values.push_back(BoolValue("WebLabelHidden", update.WebLabelHidden));
  if (update.AllOrNothing != 0) settings.Values.push_back(BoolValue("AllOrNothing", update.AllOrNothing));
  if (update.NamesUtf8 != 0) settings.Values.push_back(BoolValue("NamesUtf8", update.NamesUtf8));
  if (layout == ItemLayout::Table) {
    IniFile table;
    SharedItemData data;
    std::vector<std::size_t> offsets(update.Items.size());
    for (std::size_t i = 0; i < update.Items.size(); ++i) {
      const UpdateItemSource& item = update.Items[i];
      const std::vector<uint8_t>& bytes = DataOf(update, i);
      // A block member's data lies where its first member's does.
      offsets[i] = item.SharesDataOf >= 0 ? offsets[static_cast<std::size_t>(item.SharesDataOf)]
                   : bytes.empty()        ? 0
                                          : data.Place(bytes);
      AddItemKeys(table.Add(ItemSectionName(i)), item, bytes, IntValue("DataOffset", static_cast<int32_t>(offsets[i])));
    }
    const std::vector<uint8_t> table_bytes = WriteIni(table);
    settings.Values.push_back(IntValue("ItemTableSize", static_cast<int32_t>(table_bytes.size())));
    settings.Values.push_back(BlobValue("ItemTable", EncodeLzmaData(table_bytes)));
    settings.Values.push_back(data.TakeBlob("ItemData"));
    return file;
  }
  for (std::size_t i = 0; i < update.Items.size(); ++i) {
    const std::vector<uint8_t>& bytes = DataOf(update, i);
    AddItemKeys(file.Add(ItemSectionName(i)), update.Items[i], bytes, bytes.empty() ? IniValue{} : BlobValue("Data", bytes));
  }
  return file;
}

}  // namespace sfx
