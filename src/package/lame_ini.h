#pragma once
// TLameIni: a small typed key-value store organised like an INI file, read from its binary
// file format. The update package is a file in this format.
//
// File format (little-endian, no padding; a counted string is an int32 length, then that
// many bytes, no terminator):
//   magic          counted string, "cFg" (ASCII letter case ignored)
//   version        int32, must be 1
//   section count  int32; 0 or less: no sections
//   sections:      name (counted string), value count (int32), values
//   value:         key (counted string), type code (int32), payload by type code:
//                    0 int32 | 1 counted string | 2 int32 size + bytes | 3, 4 eight bytes |
//                    5 one byte | any other code: nothing
// Bytes after the last section are never read.
#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/arena.h"
#include "base/byte_reader.h"

namespace sfx {

enum TLameValueType : uint8_t {
  lvInteger = 0,
  lvString = 1,
  lvBlob = 2,
  lvEightA = 3,
  lvEightB = 4,
  lvBoolean = 5,
  lvNone = 0xFF,  // a key read with an unknown type code
};

// A package holds one of these per key: the small fields sit together to keep it compact.
struct TLameIniValue {
  std::string Name;
  uint8_t ValueType = lvNone;
  uint8_t BoolValue = 0;
  int32_t BlobSize = 0;
  int32_t IntValue = 0;
  // The blob's bytes, referenced where they lie in the loaded data (which outlives the
  // container's use); empty when BlobSize is 0 or negative.
  std::span<const uint8_t> BlobData;
  std::string StrValue;
  std::array<uint8_t, 8> EightA{};
  std::array<uint8_t, 8> EightB{};
};

template <typename T>
using ArenaList = std::list<T, ArenaAllocator<T>>;

// Entries by name under the container's name matching (ASCII letters folded): open addressing
// over a power of two slots from the container's arena, at most half of them used. Names view
// the entry's own Name, which never changes and lives in a list node. (The standard hash
// containers cost the installer kilobytes of code.)
struct TLameNameIndex {
  struct Slot {
    std::string_view Name;
    void* Entry = nullptr;  // none: the slot is free
  };
  Slot* Slots = nullptr;
  std::size_t Size = 0;
  std::size_t Used = 0;
};

struct TLameIniSection {
  std::string Name;
  ArenaList<TLameIniValue> Values;  // stable addresses: callers and the index hold values
  TLameNameIndex Index;             // the values' (the container keeps it in step)
};

// Sections and values are found through an index by name, so that a package of many items
// loads in time proportional to its size; the lists keep the order of first appearance.
// Sections and Values are to be read directly but changed only through AddSection and
// AddValue, which keep the index in step.
class TLameIni {
  // A package of many items makes hundreds of thousands of small records (sections, values,
  // index entries), all made while loading and all released together. They come from this
  // arena, which hands out memory in order and gives it back at once, instead of one by one
  // from the general heap. Declared first: it must outlive everything allocated from it.
  std::unique_ptr<Arena> arena_;

 public:
  ArenaList<TLameIniSection> Sections;
  std::string Section;  // current section of the short getters

  TLameIni();
  // A move hands over the arena with the lists and the index, which keeps every node where it
  // is; the moved-from container is only to be destroyed. A copy would have to rebuild the
  // index, and nothing needs one.
  TLameIni(TLameIni&&) = default;
  TLameIni& operator=(TLameIni&&) = delete;
  TLameIni(const TLameIni&) = delete;
  TLameIni& operator=(const TLameIni&) = delete;

  // Releases every section and value, and the arena's memory with them.
  void Clear();
  // Clear, then read one file from the reader's position. Blob data stays in the reader's
  // memory, which must outlive the container's use of it.
  void LoadFromStream(ByteReader& stream);

  TLameIniSection* FindSection(std::string_view name);
  TLameIniSection& AddSection(std::string_view name);
  TLameIniValue* FindValue(std::string_view section, std::string_view key);
  TLameIniValue& AddValue(std::string_view section, std::string_view key);
  bool ValueExists(std::string_view section, std::string_view key) {
    return FindValue(section, key) != nullptr;
  }

  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t fallback);
  std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback);
  uint8_t ReadBool(std::string_view section, std::string_view key, uint8_t fallback);
  int32_t ReadBlobSize(std::string_view section, std::string_view key, int32_t fallback);
  std::span<const uint8_t> ReadBlobData(std::string_view section, std::string_view key,
                                        std::span<const uint8_t> fallback);

  int32_t ReadInteger(std::string_view key) { return ReadInteger(Section, key, 0); }
  std::string ReadString(std::string_view key) { return ReadString(Section, key, ""); }
  uint8_t ReadBool(std::string_view key) { return ReadBool(Section, key, 0); }

 private:
  void* FindIndexed(const TLameNameIndex& index, std::string_view name) const;
  void AddToIndex(TLameNameIndex& index, std::string_view name, void* entry);
  TLameIniValue& AddIndexedValue(TLameIniSection& section, std::string_view key);
  const TLameIniValue* FindTyped(std::string_view section, std::string_view key, uint8_t type);

  TLameNameIndex index_;  // the sections'
};

}  // namespace sfx
