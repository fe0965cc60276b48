#pragma once
// Writes container files (the package format), well-formed or deliberately malformed: the
// sections, values, magic, version and counts are all the caller's to set.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "authoring/manifest/update_source.h"

namespace sfx {

struct IniValue {
  std::string Key;
  int32_t Type = 0;
  std::vector<uint8_t> Payload;  // the bytes after the type code, written as they are
};

struct IniSection {
  std::string Name;
  std::vector<IniValue> Values;
  std::optional<int32_t> ValueCount;  // written instead of the real count when set
};

struct IniFile {
  std::string Magic = "cFg";
  int32_t Version = 1;
  std::vector<IniSection> Sections;
  std::optional<int32_t> SectionCount;  // written instead of the real count when set

  IniSection& Add(std::string name);
  IniSection* Find(std::string_view name);
};

IniValue IntValue(std::string key, int32_t value);
IniValue StrValue(std::string key, std::string_view value);
IniValue BlobValue(std::string key, std::span<const uint8_t> bytes);
IniValue BoolValue(std::string key, uint8_t value);
IniValue EightValue(std::string key, int32_t type, uint64_t value);

std::vector<uint8_t> WriteIni(const IniFile& file);

// Where a package keeps its items: a section each, which every installer reads, or one
// compressed item table with the data shared among items (package/update_file.h), which is
// much smaller for an update of many small changes but needs an installer that reads it.
enum class ItemLayout { Sections, Table };

// How a package keeps its picture and its document: as they are, which every installer reads,
// or compressed where that makes them smaller (package/update_file.h), which needs an
// installer that reads it.
enum class SettingsForm { AsTheyAre, CompressedWhereSmaller };

// A well-formed package for an update description: "_Initialize_" with every setting,
// FileCount, and the items in Layout, each with DataSize its data's length. Picture is the BMP
// file image to store (none when empty).
IniFile PackageIni(const UpdateSource& update, std::span<const uint8_t> picture = {},
                   ItemLayout layout = ItemLayout::Sections, SettingsForm settings_form = SettingsForm::AsTheyAre);

}  // namespace sfx
