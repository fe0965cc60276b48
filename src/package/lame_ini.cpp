/*
 * Loads the binary format described in the header into arena-backed lists of sections and values.
 * LoadFromStream builds everything through AddSection and AddIndexedValue, which append to a list
 * and then record the entry's address in an open-addressing index, so that the list and the index
 * always hold the same entries. Lookups go through FindIndexed. The typed readers return the
 * caller's fallback when a key is missing or was stored with another type. Clear resets the
 * indexes and the lists before the arena releases their memory.
 */
#include "package/lame_ini.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "base/error.h"
#include "base/text.h"

namespace sfx {
namespace {

constexpr std::string_view kMagic = "cFg";
constexpr int32_t kVersion = 1;

// ValueType is set only for a known code, so a new value read with an unknown code stays lvNone.
// BlobData is emptied before the size check, so a value met again never keeps an earlier blob's
// span after a negative size raises.
void ReadValuePayload(ByteReader& stream, TLameIniValue& value, int32_t type) {
  switch (type) {
    case lvInteger:
      value.ValueType = lvInteger;
      value.IntValue = stream.ReadI32();
      break;
    case lvString:
      value.ValueType = lvString;
      value.StrValue = stream.ReadCountedString();
      break;
    case lvBlob: {
      value.ValueType = lvBlob;
      value.BlobSize = stream.ReadI32();
      value.BlobData = {};
      if (value.BlobSize < 0) ThrowStreamReadError();
      value.BlobData = stream.Take(static_cast<std::size_t>(value.BlobSize));
      break;
    }
    case lvEightA:
      value.ValueType = lvEightA;
      stream.ReadExact(value.EightA.data(), value.EightA.size());
      break;
    case lvEightB:
      value.ValueType = lvEightB;
      stream.ReadExact(value.EightB.data(), value.EightB.size());
      break;
    case lvBoolean:
      value.ValueType = lvBoolean;
      value.BoolValue = stream.ReadU8();
      break;
    default:
      break;  // unknown code: no payload, and a known key keeps its earlier type
  }
}

}  // namespace

TLameIni::TLameIni()
    : arena_(std::make_unique<Arena>()), Sections(ArenaAllocator<TLameIniSection>(arena_.get())) {}

void TLameIni::Clear() {
  // The slots live in the arena: the index must forget them, and the list nodes must be destroyed,
  // before Release hands the memory back.
  index_ = {};
  Sections.clear();
  arena_->Release();
}

void TLameIni::LoadFromStream(ByteReader& stream) {
  Clear();
  std::string magic = stream.ReadCountedString();
  // The magic is compared with ASCII case folded, so "CFG" is accepted as well.
  if (!SameTextAscii(magic, kMagic)) throw Error("cFg!>" + magic);
  int32_t version = stream.ReadI32();
  if (version != kVersion) {
    throw Error("cFg (" + IntToStr(kVersion) + ")" + "!>" + IntToStr(version));
  }
  // A count of 0 or less skips the loop and leaves the container empty.
  int32_t section_count = stream.ReadI32();
  for (int32_t s = 0; s < section_count; ++s) {
    // A section name met again returns the first section, so its values join the earlier ones.
    TLameIniSection& section = AddSection(stream.ReadCountedString());
    int32_t value_count = stream.ReadI32();
    for (int32_t v = 0; v < value_count; ++v) {
      TLameIniValue& value = AddIndexedValue(section, stream.ReadCountedString());
      ReadValuePayload(stream, value, stream.ReadI32());
    }
  }
}

namespace {

// FNV-1a over the folded bytes, so that names that match hash alike.
std::size_t FoldedHash(std::string_view name) {
  uint64_t hash = 0xCBF29CE484222325u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(LowerAscii(c));
    hash *= 0x100000001B3u;
  }
  // Folds the high half into the low half, so a 32-bit size_t still depends on every bit of the
  // 64-bit hash.
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

}  // namespace

void* TLameIni::FindIndexed(const TLameNameIndex& index, std::string_view name) const {
  if (index.Size == 0) return nullptr;
  const std::size_t mask = index.Size - 1;
  // Linear probing stops at the first free slot. The index is never more than half full, so a free
  // slot always exists and the loop ends.
  for (std::size_t slot = FoldedHash(name) & mask;; slot = (slot + 1) & mask) {
    const TLameNameIndex::Slot& found = index.Slots[slot];
    if (found.Entry == nullptr) return nullptr;
    if (SameTextAscii(found.Name, name)) return found.Entry;
  }
}

void TLameIni::AddToIndex(TLameNameIndex& index, std::string_view name, void* entry) {
  // Grows before an insert would fill more than half the slots. With Size 8 and Used 4, (4+1)*2 =
  // 10 > 8, so the index grows to 16. An empty index (Size 0) grows to 8 on its first insert.
  if ((index.Used + 1) * 2 > index.Size) {
    // Allocated before the index changes, so that a failure leaves it whole. The old slots stay
    // in the arena until it is released: at most as much again.
    const std::size_t size = std::max<std::size_t>(index.Size * 2, 8);
    // Guards the byte count against overflowing size_t before it is multiplied.
    if (size > SIZE_MAX / sizeof(TLameNameIndex::Slot)) throw std::bad_alloc();
    auto* slots = static_cast<TLameNameIndex::Slot*>(
        arena_->Allocate(size * sizeof(TLameNameIndex::Slot), alignof(TLameNameIndex::Slot)));
    std::uninitialized_value_construct_n(slots, size);
    const TLameNameIndex old = index;
    index = {.Slots = slots, .Size = size, .Used = 0};
    for (std::size_t i = 0; i < old.Size; ++i) {
      // Each reinsert cannot grow the table again: the old entries fill at most a quarter of the
      // doubled size.
      if (old.Slots[i].Entry != nullptr) AddToIndex(index, old.Slots[i].Name, old.Slots[i].Entry);
    }
  }
  const std::size_t mask = index.Size - 1;
  std::size_t slot = FoldedHash(name) & mask;
  while (index.Slots[slot].Entry != nullptr) slot = (slot + 1) & mask;
  // The stored view points at the entry's own Name, which lives in a list node and never moves.
  index.Slots[slot] = {name, entry};
  ++index.Used;
}

TLameIniSection* TLameIni::FindSection(std::string_view name) {
  return static_cast<TLameIniSection*>(FindIndexed(index_, name));
}

TLameIniSection& TLameIni::AddSection(std::string_view name) {
  if (auto* found = FindSection(name)) return *found;  // a name met again keeps its first form
  TLameIniSection& entry =
      Sections.emplace_back(TLameIniSection{std::string(name), ArenaList<TLameIniValue>(Sections.get_allocator())});
  try {
    AddToIndex(index_, entry.Name, &entry);
  } catch (...) {
    Sections.pop_back();  // no entry the index cannot find
    throw;
  }
  return entry;
}

TLameIniValue& TLameIni::AddIndexedValue(TLameIniSection& section, std::string_view key) {
  // A key met again keeps its first form and place.
  if (auto* found = static_cast<TLameIniValue*>(FindIndexed(section.Index, key))) return *found;
  auto& values = section.Values;
  // The node is added first, so the address the index records is the one the node keeps. The name
  // is assigned inside the try because copying it can throw as well.
  TLameIniValue& value = values.emplace_back();
  try {
    value.Name = std::string(key);
    AddToIndex(section.Index, value.Name, &value);
  } catch (...) {
    values.pop_back();  // no entry the index cannot find
    throw;
  }
  return value;
}

TLameIniValue* TLameIni::FindValue(std::string_view section, std::string_view key) {
  const TLameIniSection* found = FindSection(section);
  return found == nullptr ? nullptr : static_cast<TLameIniValue*>(FindIndexed(found->Index, key));
}

TLameIniValue& TLameIni::AddValue(std::string_view section, std::string_view key) {
  return AddIndexedValue(AddSection(section), key);
}

const TLameIniValue* TLameIni::FindTyped(std::string_view section, std::string_view key,
                                         uint8_t type) {
  const TLameIniValue* value = FindValue(section, key);
  // A type mismatch counts as missing. A key stored as a string, read with ReadInteger, yields the
  // fallback.
  return (value != nullptr && value->ValueType == type) ? value : nullptr;
}

int32_t TLameIni::ReadInteger(std::string_view section, std::string_view key, int32_t fallback) {
  const auto* value = FindTyped(section, key, lvInteger);
  return value ? value->IntValue : fallback;
}

std::string TLameIni::ReadString(std::string_view section, std::string_view key,
                                 std::string_view fallback) {
  const auto* value = FindTyped(section, key, lvString);
  return value ? value->StrValue : std::string(fallback);
}

uint8_t TLameIni::ReadBool(std::string_view section, std::string_view key, uint8_t fallback) {
  const auto* value = FindTyped(section, key, lvBoolean);
  return value ? value->BoolValue : fallback;
}

int32_t TLameIni::ReadBlobSize(std::string_view section, std::string_view key, int32_t fallback) {
  const auto* value = FindTyped(section, key, lvBlob);
  return value ? value->BlobSize : fallback;
}

std::span<const uint8_t> TLameIni::ReadBlobData(std::string_view section, std::string_view key,
                                                std::span<const uint8_t> fallback) {
  const auto* value = FindTyped(section, key, lvBlob);
  return value ? value->BlobData : fallback;
}

}  // namespace sfx
