#include "authoring/pe/installer_identity.h"

#include <algorithm>
#include <charconv>

#include "authoring/platform/code_page.h"
#include "base/byte_writer.h"
#include "base/error.h"
#include "base/little_endian.h"

namespace sfx {
namespace {

// An .ico file: ICONDIR (reserved 0, type 1, count), then COUNT entries of 16 bytes
// (width, height, colours, reserved, planes u16, bit count u16, size u32, offset u32).
// The group resource keeps the first 12 bytes of each entry and puts the icon's resource
// number (u16) in place of the offset: 14 bytes.
constexpr std::size_t kIcoHeaderSize = 6;
constexpr std::size_t kIcoEntrySize = 16;
constexpr uint16_t kIconType = 1;
constexpr uint16_t kUsEnglish = 0x0409;

[[noreturn]] void FailIco(const std::string& problem) { throw Error("not an .ico file: " + problem); }

// Version information nodes: length u16 (of the node with its children, no trailing
// padding), value length u16 (in characters for a text, else in bytes), type u16 (1 text,
// 0 binary), the key in UTF-16 with its terminator, padding to 32 bits, the value, padding,
// then the children, each starting at a 32-bit boundary.
struct Node {
  std::u16string Key;
  std::vector<uint8_t> Value;
  uint16_t ValueLength = 0;
  bool IsText = false;
  std::vector<Node> Children;
};

void PadTo4(ByteWriter& out) {
  while (out.Size() % 4 != 0) out.WriteU8(0);
}

void WriteUtf16z(ByteWriter& out, std::u16string_view text) {
  for (char16_t unit : text) out.WriteU16(unit);
  out.WriteU16(0);
}

std::vector<uint8_t> NodeBytes(const Node& node) {
  ByteWriter out;
  out.WriteU16(0);  // the length, set below
  out.WriteU16(node.ValueLength);
  out.WriteU16(node.IsText ? 1 : 0);
  WriteUtf16z(out, node.Key);
  PadTo4(out);
  out.WriteBytes(node.Value);
  for (const Node& child : node.Children) {
    PadTo4(out);
    out.WriteBytes(NodeBytes(child));
  }
  std::vector<uint8_t> bytes = out.TakeBytes();
  if (bytes.size() > 0xFFFF) throw Error("the version information is longer than 65535 bytes");
  PutU16(bytes, 0, static_cast<uint16_t>(bytes.size()));
  return bytes;
}

Node TextNode(std::u16string key, const std::string& utf8) {
  const std::u16string text = Utf8ToUtf16(utf8);
  ByteWriter value;
  WriteUtf16z(value, text);
  return {std::move(key), value.TakeBytes(), static_cast<uint16_t>(text.size() + 1), true, {}};
}

std::vector<uint8_t> FixedFileInfo(const std::array<uint16_t, 4>& v) {
  const uint32_t high = uint32_t{v[0]} << 16 | v[1];
  const uint32_t low = uint32_t{v[2]} << 16 | v[3];
  ByteWriter out;
  out.WriteU32(0xFEEF04BD);  // signature
  out.WriteU32(0x00010000);  // structure version 1.0
  out.WriteU32(high);        // file version
  out.WriteU32(low);
  out.WriteU32(high);        // product version
  out.WriteU32(low);
  out.WriteU32(0x3F);        // VS_FFI_FILEFLAGSMASK
  out.WriteU32(0);           // flags
  out.WriteU32(0x00040004);  // VOS_NT_WINDOWS32
  out.WriteU32(1);           // VFT_APP
  out.WriteU32(0);           // subtype
  out.WriteU32(0);           // date
  out.WriteU32(0);
  return out.TakeBytes();
}

// A node of a version resource, its offsets counted from the start of the resource, which
// every node's 32-bit alignment counts from too. A node ends where its length says and the
// next starts at the following boundary, which may lie past its parent's end: writers differ
// in whether a parent's length counts the padding after its last child.
struct ReadNode {
  std::u16string Key;
  std::span<const uint8_t> Value;
  bool IsText = false;
  std::size_t ChildrenBegin = 0;
  std::size_t End = 0;
};

[[noreturn]] void FailVersion() { throw Error("the version information does not hold together"); }

std::size_t Align4(std::size_t n) { return (n + 3) / 4 * 4; }

// The node at At, which must lie before End (its parent's end).
ReadNode ReadNodeAt(std::span<const uint8_t> resource, std::size_t at, std::size_t end) {
  if (at > end || end - at < 6) FailVersion();
  const std::size_t length = GetU16(resource, at);
  const std::size_t value_length = GetU16(resource, at + 2);
  ReadNode node;
  node.IsText = GetU16(resource, at + 4) == 1;
  if (length < 6 || length > end - at) FailVersion();
  node.End = at + length;
  std::size_t next = at + 6;
  for (;;) {
    if (node.End - next < 2) FailVersion();
    const char16_t unit = GetU16(resource, next);
    next += 2;
    if (unit == 0) break;
    node.Key.push_back(unit);
  }
  next = Align4(next);
  // A text's length counts its UTF-16 units (with the terminator), anything else's its bytes.
  const std::size_t value_bytes = node.IsText ? value_length * 2 : value_length;
  if (next > node.End || node.End - next < value_bytes) FailVersion();
  node.Value = resource.subspan(next, value_bytes);
  node.ChildrenBegin = std::min(Align4(next + value_bytes), node.End);
  return node;
}

// Calls Visit for each child of Parent.
template <typename Visit>
void ForEachChild(std::span<const uint8_t> resource, const ReadNode& parent, Visit&& visit) {
  std::size_t at = parent.ChildrenBegin;
  while (at < parent.End && parent.End - at >= 6) {
    if (GetU16(resource, at) == 0) break;  // padding that some writers count into the parent's length
    const ReadNode child = ReadNodeAt(resource, at, parent.End);
    visit(child);
    at = Align4(child.End);
  }
}

std::string TextOf(std::span<const uint8_t> value) {
  std::u16string text;
  for (std::size_t at = 0; at + 1 < value.size(); at += 2) {
    const char16_t unit = GetU16(value, at);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return Utf16ToUtf8(text);
}

}  // namespace

IconResources IconResourcesFromIco(std::span<const uint8_t> ico) {
  if (ico.size() < kIcoHeaderSize) FailIco("the file is shorter than its header");
  if (GetU16(ico, 0) != 0 || GetU16(ico, 2) != kIconType) FailIco("the header is not that of an icon");
  const std::size_t count = GetU16(ico, 4);
  if (count == 0) FailIco("it holds no images");
  if (ico.size() - kIcoHeaderSize < count * kIcoEntrySize) FailIco("the list of images runs past the end of the file");
  IconResources icon;
  ByteWriter group;
  group.WriteU16(0);
  group.WriteU16(kIconType);
  group.WriteU16(static_cast<uint16_t>(count));
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<const uint8_t> entry = ico.subspan(kIcoHeaderSize + i * kIcoEntrySize, kIcoEntrySize);
    const uint32_t size = GetU32(entry, 8);
    const uint32_t offset = GetU32(entry, 12);
    if (size == 0) FailIco("image " + std::to_string(i + 1) + " is empty");
    if (offset > ico.size() || ico.size() - offset < size) {
      FailIco("image " + std::to_string(i + 1) + " lies outside the file");
    }
    icon.Images.emplace_back(ico.begin() + offset, ico.begin() + offset + size);
    group.WriteBytes(entry.first(12));
    group.WriteU16(static_cast<uint16_t>(i + 1));
  }
  icon.Group = group.TakeBytes();
  return icon;
}

std::vector<uint8_t> VersionInfoResource(const VersionStrings& strings) {
  Node table{u"040904B0", {}, 0, true, {}};
  const std::pair<const char16_t*, const std::string*> texts[] = {
      {u"CompanyName", &strings.CompanyName},       {u"FileDescription", &strings.FileDescription},
      {u"FileVersion", &strings.ProductVersion},    {u"InternalName", &strings.InternalName},
      {u"LegalCopyright", &strings.LegalCopyright}, {u"OriginalFilename", &strings.OriginalFilename},
      {u"ProductName", &strings.ProductName},       {u"ProductVersion", &strings.ProductVersion}};
  for (const auto& [key, text] : texts) table.Children.push_back(TextNode(key, *text));
  Node string_info{u"StringFileInfo", {}, 0, true, {std::move(table)}};
  ByteWriter translation;
  translation.WriteU16(kUsEnglish);
  translation.WriteU16(1200);  // Unicode
  Node var_info{u"VarFileInfo", {}, 0, true, {Node{u"Translation", translation.TakeBytes(), 4, false, {}}}};
  std::vector<uint8_t> fixed = FixedFileInfo(strings.Version);
  const auto fixed_size = static_cast<uint16_t>(fixed.size());
  Node root{u"VS_VERSION_INFO", std::move(fixed), fixed_size, false, {std::move(string_info), std::move(var_info)}};
  return NodeBytes(root);
}

std::map<std::string, std::string> ReadVersionStrings(std::span<const uint8_t> resource) {
  std::map<std::string, std::string> strings;
  const ReadNode root = ReadNodeAt(resource, 0, resource.size());
  if (root.Key != u"VS_VERSION_INFO") FailVersion();
  if (root.Value.size() >= 52 && GetU32(root.Value, 0) == 0xFEEF04BD) {
    const uint32_t high = GetU32(root.Value, 8);
    const uint32_t low = GetU32(root.Value, 12);
    strings["(FileVersion)"] = std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." +
                               std::to_string(low >> 16) + "." + std::to_string(low & 0xFFFF);
  }
  ForEachChild(resource, root, [&](const ReadNode& info) {
    if (info.Key != u"StringFileInfo") return;
    ForEachChild(resource, info, [&](const ReadNode& table) {
      ForEachChild(resource, table, [&](const ReadNode& text) { strings[Utf16ToUtf8(text.Key)] = TextOf(text.Value); });
    });
  });
  return strings;
}

std::optional<std::array<uint16_t, 4>> ParseVersionNumbers(std::string_view text) {
  std::array<uint16_t, 4> numbers{};
  std::size_t part = 0;
  while (true) {
    if (part == numbers.size()) return std::nullopt;
    const std::size_t dot = std::min(text.find('.'), text.size());
    const std::string_view digits = text.substr(0, dot);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value > 0xFFFF) {
      return std::nullopt;
    }
    numbers[part++] = static_cast<uint16_t>(value);
    if (dot == text.size()) return numbers;
    text.remove_prefix(dot + 1);
  }
}

void PutIcon(ResourceList& resources, const IconResources& icon) {
  ResourceId group_name = ResourceId::Named("MAINICON");
  uint16_t language = kUsEnglish;
  for (const ResourceEntry& entry : resources) {
    if (entry.Type == ResourceId::Numbered(kRtGroupIcon)) {
      group_name = entry.Name;
      language = entry.Language;
      break;
    }
  }
  // The stub has one icon group: its icons go with it, so no stale image is left behind.
  std::erase_if(resources, [](const ResourceEntry& entry) {
    return entry.Type == ResourceId::Numbered(kRtIcon) || entry.Type == ResourceId::Numbered(kRtGroupIcon);
  });
  for (std::size_t i = 0; i < icon.Images.size(); ++i) {
    PutResource(resources, {.Type = ResourceId::Numbered(kRtIcon), .Name = ResourceId::Numbered(static_cast<uint16_t>(i + 1)),
                            .Language = language, .Data = icon.Images[i]});
  }
  PutResource(resources, {.Type = ResourceId::Numbered(kRtGroupIcon), .Name = group_name, .Language = language, .Data = icon.Group});
}

void PutVersionInfo(ResourceList& resources, std::span<const uint8_t> version_info) {
  std::erase_if(resources, [](const ResourceEntry& entry) { return entry.Type == ResourceId::Numbered(kRtVersion); });
  PutResource(resources, {.Type = ResourceId::Numbered(kRtVersion), .Name = ResourceId::Numbered(1), .Language = kUsEnglish,
                          .Data = version_info});
}

void PutIdentity(ResourceList& resources, const InstallerIdentity& identity) {
  if (identity.Icon) PutIcon(resources, *identity.Icon);
  if (!identity.VersionInfo.empty()) PutVersionInfo(resources, identity.VersionInfo);
}

std::string IdentityListing(const ResourceList& resources) {
  std::string listing;
  for (const ResourceEntry& entry : resources) {
    if (entry.Type == ResourceId::Numbered(kRtGroupIcon) && entry.Data.size() >= kIcoHeaderSize) {
      const std::size_t count = GetU16(entry.Data, 4);
      listing += "Icon " + entry.Name.ToString() + ":";
      for (std::size_t i = 0; i < count && kIcoHeaderSize + (i + 1) * 14 <= entry.Data.size(); ++i) {
        // A width or height of 0 stands for 256.
        const auto side = [&](std::size_t at) { return std::to_string(entry.Data[at] == 0 ? 256 : entry.Data[at]); };
        const std::size_t at = kIcoHeaderSize + i * 14;
        listing += (i == 0 ? " " : ", ") + side(at) + "x" + side(at + 1) + " " + std::to_string(GetU16(entry.Data, at + 6)) + "-bit";
      }
      listing += "\n";
      break;
    }
  }
  for (const ResourceEntry& entry : resources) {
    if (entry.Type != ResourceId::Numbered(kRtVersion)) continue;
    try {
      const auto strings = ReadVersionStrings(entry.Data);
      listing += "Version information:\n";
      for (const auto& [key, value] : strings) listing += "  " + key + ": " + value + "\n";
    } catch (const Error& failure) {
      listing += "Version information: " + failure.Message() + "\n";
    }
    break;
  }
  return listing;
}

}  // namespace sfx
