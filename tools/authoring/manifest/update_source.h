#pragma once
// What an authoring tool puts into a package: the settings of an update and its items, each
// item holding its own data. (The installer's TUpdateFile only views its items' data where
// it lies in the loaded package, so it cannot be built up from scratch.)
#include <cstdint>
#include <string>
#include <vector>

namespace sfx {

struct UpdateItemSource {
  std::string OriginName;
  std::string UpdateName;
  std::string Path;
  int32_t Action = 0;
  std::vector<uint8_t> Data;  // written as "Data", and its length as "DataSize"
  uint8_t CheckSize = 0;
  uint8_t CheckCRC = 0;
  int32_t Size = 0;
  int32_t CRC = 0;
  // Codec is written only when it is not 0: Data is then compressed, to DecodedSize bytes.
  // DecodedSize is written with it, and for a rebuild item, as its new content's size.
  int32_t Codec = 0;
  int32_t DecodedSize = 0;
  // SHA-256 of the target before and after the item; written only when not empty.
  std::vector<uint8_t> SourceHash;
  std::vector<uint8_t> ResultHash;
  // A member of a solid block after its first: the index in the update's Items of the block's
  // first member, whose Data this item's data is (the package then holds it once, and the
  // installer finds every member at the same bytes). -1: the item's data is its own Data.
  int32_t SharesDataOf = -1;
};

struct UpdateSource {
  std::string ProjectName;
  std::string DefaultDir;
  uint8_t Compress = 0;  // the installer loads it into Backup
  std::string FormCaption;
  int32_t Language = 0;
  std::string ButtonCaption;
  int32_t DocumentType = 0;
  std::string DocumentText;
  std::string AutorName;
  std::string AutorMail;
  std::string AutorWWW;
  // Written only when given, so that a package without them is read as before.
  std::string WebLabel;
  std::string WebAddress;
  uint8_t WebLabelHidden = 0;
  uint8_t AllOrNothing = 0;
  // 1: DefaultDir and the items' names and paths are UTF-8 (for names that no one code page
  // holds), the other texts still in the language's code page.
  uint8_t NamesUtf8 = 0;
  std::vector<UpdateItemSource> Items;
};

}  // namespace sfx
