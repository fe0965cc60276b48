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
    std::string name = stream.ReadCountedString();
    TLameIniSection& section = AddSection(name);
    int32_t value_count = stream.ReadI32();
    for (int32_t v = 0; v < value_count; ++v) {
      std::string key = stream.ReadCountedString();
      TLameIniValue& value = AddValue(section.Name, key);
      ReadValuePayload(stream, value, stream.ReadI32());
    }
  }
}

TLameIniSection* TLameIni::FindSection(std::string_view name) {
  for (auto& section : Sections) {
    if (SameTextAscii(section.Name, name)) return &section;
  }
  return nullptr;
}

TLameIniSection& TLameIni::AddSection(std::string_view name) {
  if (auto* found = FindSection(name)) return *found;
  Sections.push_back(TLameIniSection{std::string(name), {}});
  return Sections.back();
}

TLameIniValue* TLameIni::FindValue(std::string_view section, std::string_view key) {
  auto* found = FindSection(section);
  if (found == nullptr) return nullptr;
  for (auto& value : found->Values) {
    if (SameTextAscii(value.Name, key)) return &value;
  }
  return nullptr;
}

TLameIniValue& TLameIni::AddValue(std::string_view section, std::string_view key) {
  if (auto* found = FindValue(section, key)) return *found;
  auto& values = AddSection(section).Values;
  values.push_back(TLameIniValue{});
  values.back().Name = std::string(key);
  return values.back();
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
