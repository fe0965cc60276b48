#include "package/update_file.h"

#include <algorithm>
#include <exception>
#include <new>
#include <optional>

#include "base/error.h"
#include "base/language.h"
#include "base/text.h"
#include "codec/damaged_data.h"
#include "codec/lzma_data.h"
#include "package/lame_ini.h"

namespace sfx {
namespace {

constexpr const char* kSettingsSection = "_Initialize_";
constexpr const char* kItemSectionPrefix = "UpdateItem";
// A table larger than this is no table sfxpack writes (some hundred thousand items), and it
// is refused before any memory is taken for it; so is a compressed setting.
constexpr int32_t kLargestItemTable = 64 << 20;

constexpr uint32_t kCyrillicCodePage = 1251;
constexpr uint32_t kWesternCodePage = 1252;
constexpr uint32_t kUtf8CodePage = 65001;

// A setting that sfxpack stores compressed where that makes it smaller: the blob Key holds
// the compressed bytes (as item data is compressed) and the integer Key + "Size" the size they
// decode to. Nothing when the setting is stored as it is. Raises "The update data is damaged"
// for bytes that do not decode to that size.
std::optional<DecodedBytes> CompressedSetting(TLameIni& ini, const std::string& key) {
  const std::string size_key = key + "Size";
  if (!ini.ValueExists(kSettingsSection, size_key)) return std::nullopt;
  const int32_t size = ini.ReadInteger(kSettingsSection, size_key, -1);
  if (size < 0 || size > kLargestItemTable) ThrowDamagedData();
  return DecodeLzmaData(ini.ReadBlobData(kSettingsSection, key, {}), static_cast<std::size_t>(size));
}

void LoadPicture(TLameIni& ini, TPicture& picture) {
  if (!ini.ValueExists(kSettingsSection, "Picture")) return;
  if (ini.ReadBlobSize(kSettingsSection, "Picture", 0) == 0) return;
  // A picture that cannot be decoded, for whatever reason (memory included), is no failure
  // of the package: the page shows no picture.
  try {
    if (const std::optional<DecodedBytes> compressed = CompressedSetting(ini, "Picture")) {
      picture.LoadFromBmp(compressed->View());
    } else {
      picture.LoadFromBmp(ini.ReadBlobData(kSettingsSection, "Picture", {}));
    }
  } catch (const std::exception&) {
    picture.Clear();
  }
}

// A content hash of the current section: absent, or exactly one SHA-256 hash.
std::span<const uint8_t> ReadHash(TLameIni& ini, const char* key) {
  if (!ini.ValueExists(ini.Section, key)) return {};
  auto blob = ini.ReadBlobData(ini.Section, key, {});
  if (blob.size() != kContentHashSize) {
    throw Error("Invalid package: " + std::string(key) + " of " + ini.Section + " is not a SHA-256 hash");
  }
  return blob;
}

// The data of an item in the table: DataSize bytes at DataOffset in the package's ItemData.
std::span<const uint8_t> SharedData(TLameIni& ini, const TFileItem& item, std::span<const uint8_t> item_data) {
  const int64_t offset = ini.ReadInteger("DataOffset");
  if (offset < 0 || offset + item.DataSize > static_cast<int64_t>(item_data.size())) {
    throw Error("Invalid package: the data of " + ini.Section + " lies outside ItemData");
  }
  return item_data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(item.DataSize));
}

// Item_data is the package's ItemData when the item comes from the item table, where an item
// finds its data there instead of in a blob of its own.
TFileItem ReadItem(TLameIni& ini, int32_t index, const std::optional<std::span<const uint8_t>>& item_data) {
  ini.Section = kItemSectionPrefix + IntToStr(index);
  TFileItem item;
  item.OriginName = ini.ReadString("OriginName");
  item.UpdateName = ini.ReadString("UpdateName");
  item.Path = ini.ReadString("Path");
  item.Action = ini.ReadInteger("Action");
  item.DataSize = ini.ReadInteger("DataSize");
  if (item.DataSize > 0 && item_data) {
    item.Data = SharedData(ini, item, *item_data);
  } else if (item.DataSize > 0) {
    auto blob = ini.ReadBlobData(ini.Section, "Data", {});
    // A package whose DataSize claims more than its Data blob holds is malformed; the item is
    // never filled from beyond the blob.
    if (static_cast<std::size_t>(item.DataSize) > blob.size()) {
      throw Error("Invalid package: DataSize of " + ini.Section + " exceeds its Data");
    }
    item.Data = blob.first(static_cast<std::size_t>(item.DataSize));
  }
  item.CheckSize = ini.ReadBool("CheckSize");
  item.CheckCRC = ini.ReadBool("CheckCRC");
  item.Size = ini.ReadInteger("Size");
  item.CRC = ini.ReadInteger("CRC");
  item.Codec = ini.ReadInteger("Codec");
  item.DecodedSize = ini.ReadInteger("DecodedSize");
  item.SourceHash = ReadHash(ini, "SourceHash");
  item.ResultHash = ReadHash(ini, "ResultHash");
  return item;
}

void ReadItems(TLameIni& ini, int32_t file_count, std::vector<TFileItem>& items,
               const std::optional<std::span<const uint8_t>>& item_data) {
  // A missing item section still gives an item at its defaults, so the count alone decides
  // how many items there are; a count too large for memory ends in "Out of memory". Room is
  // made at once for as many items as there are sections, a number the package's size
  // bounds.
  try {
    if (file_count > 0) items.reserve(std::min(static_cast<std::size_t>(file_count), ini.Sections.size()));
    for (int32_t i = 0; i < file_count; ++i) items.push_back(ReadItem(ini, i, item_data));
  } catch (const std::bad_alloc&) {
    items = std::vector<TFileItem>();  // give the memory back before the message is built
    ThrowOutOfMemory();
  }
}

}  // namespace

void TUpdateFile::Clear() {
  Items.clear();
  Items.shrink_to_fit();
  item_table_ = {};
  items_in_table_ = false;
  settings_compressed_ = false;
  ProjectName.clear();
  DefaultDir.clear();
  Backup = 0;
  FormCaption.clear();
  Language = 0;
  ButtonCaption.clear();
  DocumentType = 0;
  DocumentText.clear();
  AutorName.clear();
  AutorMail.clear();
  AutorWWW.clear();
  WebLabel.clear();
  WebAddress.clear();
  WebLabelHidden = 0;
  AllOrNothing = 0;
  NamesUtf8 = 0;
}

uint32_t TUpdateFile::NamesCodePage() const {
  if (NamesUtf8 == 1) return kUtf8CodePage;
  return Language == kRussian ? kCyrillicCodePage : kWesternCodePage;
}

void TUpdateFile::LoadFromStream(ByteReader& stream) {
  Clear();
  TLameIni ini;
  ini.LoadFromStream(stream);

  ini.Section = kSettingsSection;
  ProjectName = ini.ReadString("ProjectName");
  DefaultDir = ini.ReadString("DefaultDir");
  Backup = ini.ReadBool("Compress");
  LoadPicture(ini, Picture);
  FormCaption = ini.ReadString("FormCaption");
  Language = ini.ReadInteger("Language");
  ButtonCaption = ini.ReadString("ButtonCaption");
  DocumentType = ini.ReadInteger("DocumentType");
  if (const std::optional<DecodedBytes> compressed = CompressedSetting(ini, "DocumentText")) {
    const std::span<const uint8_t> text = compressed->View();
    DocumentText.assign(text.begin(), text.end());
  } else {
    DocumentText = ini.ReadString("DocumentText");
  }
  settings_compressed_ =
      ini.ValueExists(kSettingsSection, "PictureSize") || ini.ValueExists(kSettingsSection, "DocumentTextSize");
  AutorName = ini.ReadString("AutorName");
  AutorMail = ini.ReadString("AutorMail");
  AutorWWW = ini.ReadString("AutorWWW");
  WebLabel = ini.ReadString("WebLabel");
  WebAddress = ini.ReadString("WebAddress");
  WebLabelHidden = ini.ReadBool("WebLabelHidden");
  AllOrNothing = ini.ReadBool("AllOrNothing");
  NamesUtf8 = ini.ReadBool("NamesUtf8");
  const int32_t file_count = ini.ReadInteger("FileCount");

  if (!ini.ValueExists(kSettingsSection, "ItemTable")) {
    ReadItems(ini, file_count, Items, std::nullopt);
    return;
  }
  // A compact package: the item sections lie LZMA-compressed in one table, and their data one
  // after another in ItemData, where items with the same data share it.
  const int32_t table_size = ini.ReadInteger("ItemTableSize");
  if (table_size < 0 || table_size > kLargestItemTable) {
    throw Error("Invalid package: ItemTableSize is not the size of an item table");
  }
  item_table_ = DecodeLzmaData(ini.ReadBlobData(kSettingsSection, "ItemTable", {}),
                               static_cast<std::size_t>(table_size));
  const std::span<const uint8_t> item_data = ini.ReadBlobData(kSettingsSection, "ItemData", {});
  items_in_table_ = true;
  TLameIni table;
  ByteReader table_stream(item_table_.View());
  table.LoadFromStream(table_stream);
  ReadItems(table, file_count, Items, item_data);
}

}  // namespace sfx
