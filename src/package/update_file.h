#pragma once
// TUpdateFile: everything the update package says, read from its container file: the texts
// and settings of the pages and the ordered list of update items.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "codec/lzma_data.h"
#include "package/picture.h"

namespace sfx {

inline constexpr int32_t ActionResourcePatch = 1;
inline constexpr int32_t ActionBytePatch = 2;
inline constexpr int32_t ActionReplaceFile = 3;
inline constexpr int32_t ActionDeleteFile = 4;
inline constexpr int32_t ActionRunFile = 5;
// The target's new content is rebuilt from its present content and a delta (Data); DecodedSize
// is the new content's size.
inline constexpr int32_t ActionRebuildFile = 6;

struct TFileItem {
  std::string OriginName;  // the target file's name
  std::string UpdateName;
  std::string Path;  // the target's folder below the destination
  int32_t Action = 0;
  // DataSize bytes when DataSize is positive, else empty. The data is only ever read, so it
  // stays where it lies in the loaded package (see TUpdateFile::LoadFromStream).
  std::span<const uint8_t> Data;
  int32_t DataSize = 0;
  uint8_t CheckSize = 0;  // the byte as read; only 1 turns the size check on
  uint8_t CheckCRC = 0;
  int32_t Size = 0;
  int32_t CRC = 0;
  // How Data is stored: 0 as it is, 1 LZMA-compressed, to DecodedSize bytes (package/item_data.h).
  int32_t Codec = 0;
  int32_t DecodedSize = 0;
  // SHA-256 of the target as it must be before the item and after it: 32 bytes each, or
  // empty for no check.
  std::span<const uint8_t> SourceHash;
  std::span<const uint8_t> ResultHash;
};

inline constexpr std::size_t kContentHashSize = 32;

class TUpdateFile {
 public:
  std::vector<TFileItem> Items;
  std::string ProjectName;
  std::string DefaultDir;
  uint8_t Backup = 0;
  TPicture Picture;
  std::string FormCaption;
  int32_t Language = 0;
  std::string ButtonCaption;
  int32_t DocumentType = 0;
  std::string DocumentText;
  std::string AutorName;
  std::string AutorMail;
  std::string AutorWWW;
  // The link label at the foot of the pages: hidden when WebLabelHidden is 1; else, when
  // WebAddress is given, it shows WebLabel (or the address itself when WebLabel is empty) and
  // opens the address. A package without them shows the maker's address, which opens nothing.
  std::string WebLabel;
  std::string WebAddress;
  uint8_t WebLabelHidden = 0;
  // 1: every item is made ready and checked before any file changes, and then all change
  // together or none (engine/update_run_win32.h); else each item on its own, as it comes.
  uint8_t AllOrNothing = 0;
  // 1: the names (items' OriginName, UpdateName and Path, and DefaultDir) are UTF-8; else they
  // are in the code page of the package's language (NamesCodePage).
  uint8_t NamesUtf8 = 0;

  // The code page of the names: UTF-8 (65001) when NamesUtf8 says so, else 1251 for a Russian
  // package and 1252 for every other, as the installer's interface reads Language (a value it
  // does not know leaves it English).
  uint32_t NamesCodePage() const;

  // Clears, then fills the description from a container file. Fails with the container's
  // messages, "Out of memory", or "Invalid package: DataSize of UpdateItem<i> exceeds its
  // Data" for an item whose DataSize is larger than its Data blob, "Invalid package: SourceHash
  // of UpdateItem<i> is not a SHA-256 hash" for a hash blob that is not 32 bytes long.
  // The items' Data views the reader's bytes: they must outlive the description. The
  // installer's package lies in its mapped image for the whole run, so it holds no second
  // copy of a package that can be hundreds of megabytes.
  //
  // A compact package keeps its items in an item table instead of a section each: the
  // settings' "ItemTable" is the item sections, as a container file of their own, compressed
  // as item data is (codec/lzma_data.h) to "ItemTableSize" bytes. There an item has no Data
  // blob; its "DataOffset" and "DataSize" place its data in the settings' "ItemData" blob, which
  // items with the same data share. A table that does not decode is "The update data is
  // damaged"; data outside ItemData is "Invalid package: the data of UpdateItem<i> lies outside
  // ItemData".
  //
  // The picture and the document may be stored compressed, as item data is: then "Picture",
  // or "DocumentText", is a blob of compressed bytes and "PictureSize", or "DocumentTextSize",
  // the size they decode to. A compressed document that does not decode is "The update data is
  // damaged"; a picture that does not is no picture.
  void LoadFromStream(ByteReader& stream);
  // Releases the items and resets every field but the picture.
  void Clear();
  // True when the items came from an item table.
  bool ItemsInTable() const { return items_in_table_; }
  // True when the picture or the document is stored compressed.
  bool SettingsCompressed() const { return settings_compressed_; }

 private:
  // The decoded item table of a compact package, which the items' hashes view.
  DecodedBytes item_table_;
  bool items_in_table_ = false;
  bool settings_compressed_ = false;
};

}  // namespace sfx
