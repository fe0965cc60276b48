#include "package/lame_ini.h"

#include <algorithm>
#include <cstdint>

#include "base/error.h"
#include "base/text.h"

namespace sfx {
namespace {

constexpr std::string_view kMagic = "cFg";
constexpr int32_t kVersion = 1;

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
  index_.clear();
  indexed_ = 0;
  Sections.clear();
  arena_->Release();
}

void TLameIni::LoadFromStream(ByteReader& stream) {
  Clear();
  std::string magic = stream.ReadCountedString();
  if (!SameTextAscii(magic, kMagic)) throw Error("cFg!>" + magic);
  int32_t version = stream.ReadI32();
  if (version != kVersion) {
    throw Error("cFg (" + IntToStr(kVersion) + ")" + "!>" + IntToStr(version));
  }
  int32_t section_count = stream.ReadI32();
  for (int32_t s = 0; s < section_count; ++s) {
    TLameIniSection& section = AddSection(stream.ReadCountedString());
    int32_t value_count = stream.ReadI32();
    for (int32_t v = 0; v < value_count; ++v) {
      TLameIniValue& value = AddIndexedValue(section, stream.ReadCountedString());
      ReadValuePayload(stream, value, stream.ReadI32());
    }
  }
}

namespace {

// FNV-1a over the folded bytes, so that names that match hash alike, and the owner.
std::size_t FoldedHash(const void* owner, std::string_view name) {
  uint64_t hash = 0xCBF29CE484222325u ^ reinterpret_cast<uintptr_t>(owner);
  for (char c : name) {
    hash ^= static_cast<unsigned char>(LowerAscii(c));
    hash *= 0x100000001B3u;
  }
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

}  // namespace

void* TLameIni::FindIndexed(const TLameIniSection* owner, std::string_view name) const {
  if (index_.empty()) return nullptr;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t slot = FoldedHash(owner, name) & mask;; slot = (slot + 1) & mask) {
    const IndexSlot& found = index_[slot];
    if (found.Entry == nullptr) return nullptr;
    if (found.Owner == owner && SameTextAscii(found.Name, name)) return found.Entry;
  }
}

void TLameIni::AddToIndex(const TLameIniSection* owner, std::string_view name, void* entry) {
  if ((indexed_ + 1) * 2 > index_.size()) {
    std::vector<IndexSlot> slots(std::max<std::size_t>(index_.size() * 2, 64));
    slots.swap(index_);
    indexed_ = 0;
    for (const IndexSlot& slot : slots) {
      if (slot.Entry != nullptr) AddToIndex(slot.Owner, slot.Name, slot.Entry);
    }
  }
  const std::size_t mask = index_.size() - 1;
  std::size_t slot = FoldedHash(owner, name) & mask;
  while (index_[slot].Entry != nullptr) slot = (slot + 1) & mask;
  index_[slot] = {owner, name, entry};
  ++indexed_;
}

TLameIniSection* TLameIni::FindSection(std::string_view name) {
  return static_cast<TLameIniSection*>(FindIndexed(nullptr, name));
}

TLameIniSection& TLameIni::AddSection(std::string_view name) {
  if (auto* found = FindSection(name)) return *found;  // a name met again keeps its first form
  TLameIniSection& entry =
      Sections.emplace_back(TLameIniSection{std::string(name), ArenaList<TLameIniValue>(Sections.get_allocator())});
  try {
    AddToIndex(nullptr, entry.Name, &entry);
  } catch (...) {
    Sections.pop_back();  // no entry the index cannot find
    throw;
  }
  return entry;
}

TLameIniValue& TLameIni::AddIndexedValue(TLameIniSection& section, std::string_view key) {
  if (auto* found = static_cast<TLameIniValue*>(FindIndexed(&section, key))) return *found;  // keeps its first form and place
  auto& values = section.Values;
  TLameIniValue& value = values.emplace_back();
  try {
    value.Name = std::string(key);
    AddToIndex(&section, value.Name, &value);
  } catch (...) {
    values.pop_back();  // no entry the index cannot find
    throw;
  }
  return value;
}

TLameIniValue* TLameIni::FindValue(std::string_view section, std::string_view key) {
  const TLameIniSection* found = FindSection(section);
  return found == nullptr ? nullptr : static_cast<TLameIniValue*>(FindIndexed(found, key));
}

TLameIniValue& TLameIni::AddValue(std::string_view section, std::string_view key) {
  return AddIndexedValue(AddSection(section), key);
}

const TLameIniValue* TLameIni::FindTyped(std::string_view section, std::string_view key,
                                         uint8_t type) {
  const TLameIniValue* value = FindValue(section, key);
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
