#pragma once
// The vendor's identity on an installer: its icon (from an .ico file) and its version
// information, as the resources that replace the stub's own. And the reading back of the
// version information's texts, for inspect.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/pe/pe_resources.h"

namespace sfx {

// The images of an .ico file, each as an RT_ICON resource holds it, and the RT_GROUP_ICON
// directory that lists them with the numbers 1 to N.
struct IconResources {
  std::vector<std::vector<uint8_t>> Images;
  std::vector<uint8_t> Group;
};

// Fails with one line, "not an .ico file: PROBLEM", for bytes that are not an icon file
// (a cursor, no images, an image outside the file).
IconResources IconResourcesFromIco(std::span<const uint8_t> ico);

// The texts are UTF-8; Version comes from the product version ("2.1" is 2,1,0,0).
struct VersionStrings {
  std::array<uint16_t, 4> Version{};
  std::string CompanyName;
  std::string ProductName;
  std::string ProductVersion;  // also the FileVersion text
  std::string FileDescription;
  std::string LegalCopyright;
  std::string OriginalFilename;
  std::string InternalName;
};

// A VS_VERSIONINFO resource for a US English, Unicode string table (translation 0409 04B0).
std::vector<uint8_t> VersionInfoResource(const VersionStrings& strings);

// The StringFileInfo texts of a VS_VERSIONINFO resource (UTF-8), by name; the fixed version
// numbers as "A.B.C.D" under "(FileVersion)". Fails with an Error for a resource that does
// not hold together.
std::map<std::string, std::string> ReadVersionStrings(std::span<const uint8_t> resource);

// "1", "2.0", "2.0.1" or "2.0.1.5": each part from 0 to 65535; nullopt otherwise.
std::optional<std::array<uint16_t, 4>> ParseVersionNumbers(std::string_view text);

// The stub's icon group gives way to the vendor's (its images replace the stub's icons; the
// group keeps the name and language the stub's windows load it by).
void PutIcon(ResourceList& resources, const IconResources& icon);
// Every version resource gives way to this one.
void PutVersionInfo(ResourceList& resources, std::span<const uint8_t> version_info);

// What an installer carries of the vendor's instead of the stub's: none of it by default.
struct InstallerIdentity {
  std::optional<IconResources> Icon;
  std::vector<uint8_t> VersionInfo;  // empty: the stub's own stays
};

void PutIdentity(ResourceList& resources, const InstallerIdentity& identity);

// For inspect: the sizes of the icon group's images and the version information's texts of
// an installer with these resources, a line each.
std::string IdentityListing(const ResourceList& resources);

}  // namespace sfx
