#include "package/lame_ini.h"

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
    : arena_(std::make_unique<Arena>()),
      Sections(ArenaAllocator<TLameIniSection>(arena_.get())),
      index_(ArenaAllocator<NameIndex<IndexedSection>::value_type>(arena_.get())) {}

void TLameIni::Clear() {
  // Nothing may still refer to the arena when it lets its memory go: an emptied index would
  // keep its bucket array, a fresh one has none.
  index_ = NameIndex<IndexedSection>(index_.get_allocator());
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
    IndexedSection& section = AddIndexed(stream.ReadCountedString());
    int32_t value_count = stream.ReadI32();
    for (int32_t v = 0; v < value_count; ++v) {
      TLameIniValue& value = AddIndexedValue(section, stream.ReadCountedString());
      ReadValuePayload(stream, value, stream.ReadI32());
    }
  }
}

std::size_t TLameIni::FoldedHash::operator()(std::string_view name) const {
  // FNV-1a over the folded bytes: names that match hash alike.
  uint64_t hash = 0xCBF29CE484222325u;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(LowerAscii(c));
    hash *= 0x100000001B3u;
  }
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

bool TLameIni::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return SameTextAscii(a, b);
}

TLameIni::IndexedSection* TLameIni::FindIndexed(std::string_view name) {
  auto found = index_.find(name);
  return found == index_.end() ? nullptr : &found->second;
}

TLameIni::IndexedSection& TLameIni::AddIndexed(std::string_view name) {
  if (auto* found = FindIndexed(name)) return *found;  // a name met again keeps its first form
  TLameIniSection& entry =
      Sections.emplace_back(TLameIniSection{std::string(name), ArenaList<TLameIniValue>(Sections.get_allocator())});
  try {
    return index_.emplace(entry.Name, IndexedSection{&entry, NameIndex<TLameIniValue*>(index_.get_allocator())}).first->second;
  } catch (...) {
    Sections.pop_back();  // no entry the index cannot find
    throw;
  }
}

TLameIniValue& TLameIni::AddIndexedValue(IndexedSection& section, std::string_view key) {
  auto found = section.Values.find(key);
  if (found != section.Values.end()) return *found->second;  // keeps its first form and place
  auto& values = section.Entry->Values;
  TLameIniValue& value = values.emplace_back();
  try {
    value.Name = std::string(key);
    section.Values.emplace(value.Name, &value);
  } catch (...) {
    values.pop_back();  // no entry the index cannot find
    throw;
  }
  return value;
}

TLameIniSection* TLameIni::FindSection(std::string_view name) {
  auto* found = FindIndexed(name);
  return found ? found->Entry : nullptr;
}

TLameIniSection& TLameIni::AddSection(std::string_view name) { return *AddIndexed(name).Entry; }

TLameIniValue* TLameIni::FindValue(std::string_view section, std::string_view key) {
  auto* found = FindIndexed(section);
  if (found == nullptr) return nullptr;
  auto value = found->Values.find(key);
  return value == found->Values.end() ? nullptr : value->second;
}

TLameIniValue& TLameIni::AddValue(std::string_view section, std::string_view key) {
  return AddIndexedValue(AddIndexed(section), key);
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
