#pragma once
// The manifest: the text file in which a vendor describes an update (its settings and its
// ordered items) for sfxpack to build into a package. docs/manifest.md describes the format.
// Reading it checks everything that the text alone can tell (sections, keys, numbers, names,
// which keys each action takes) and converts the texts to the package's code page, and the
// folder and file names too when they all fit it (else they stay UTF-8); the files it names
// are read later, when the package is built (package_build.h).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/codec/patch_writer.h"
#include "authoring/manifest/update_source.h"

namespace sfx {

// A file the manifest names, as written there (relative to the manifest's folder or
// absolute), with the line that names it for messages.
struct ManifestFile {
  std::string Path;
  int Line = 0;
};

struct ManifestResource {
  ResourceKeySource Type;
  ResourceKeySource Name;
  uint16_t Language = 0;
  std::optional<ManifestFile> Data;  // none: the resource is deleted
  int Line = 0;
};

struct ManifestItem {
  int Line = 0;  // of its [item] header
  // In the package's code page, or UTF-8 when Manifest::Settings.NamesUtf8 is 1 (names that
  // the code page cannot hold).
  std::string Folder;
  std::string Name;
  int32_t Action = 0;
  std::optional<int32_t> CheckSize;  // the size the target must have
  bool CheckSizeOfFrom = false;     // the size check takes the size of From
  std::optional<ManifestFile> Data;  // replace
  std::optional<ManifestFile> From;  // bytes
  std::optional<ManifestFile> To;    // bytes
  std::vector<ManifestResource> Resources;
  bool Compress = false;            // store the data LZMA-compressed when that is smaller
  std::optional<uint8_t> DeltaMethod;  // delta: this method only; none: the smallest of all
  // delta: the solid block (codec/block_data.h) the item belongs to, by its name in the
  // manifest; empty: none. A block's items follow one another, in the block's order.
  std::string Block;
  int BlockLine = 0;
  std::vector<uint8_t> SourceHash;  // SHA-256 of the target before the item; empty: none
  std::vector<uint8_t> ResultHash;  // and after it
  int SourceHashLine = 0;
  int ResultHashLine = 0;
};

// The vendor's identity on the installer; texts in UTF-8. The version information is
// written when ProductVersion is given, the icon when Icon is.
struct ManifestIdentity {
  std::optional<ManifestFile> Icon;
  std::string ProductName;  // the "product" setting
  std::string ProductVersion;
  std::array<uint16_t, 4> Version{};
  std::string CompanyName;
  std::string FileDescription;
  std::string LegalCopyright;
};

struct Manifest {
  std::string Source;      // the manifest's name in messages
  int SettingsLine = 0;    // of its [update] header
  UpdateSource Settings;   // every setting but DocumentText; no items
  uint32_t CodePage = 0;   // of the texts: 1251 for Russian, 1252 for English
  std::optional<ManifestFile> Document;  // UTF-8 text
  std::optional<ManifestFile> Picture;   // BMP file
  std::vector<ManifestItem> Items;
  ManifestIdentity Identity;
};

// Reads a manifest's text (as ManifestUtf8 takes it). Source names it in the messages, which
// have the form "SOURCE:LINE: problem" (or "SOURCE: problem" for what no line holds).
Manifest ParseManifest(std::string_view text, const std::string& source);

// The bytes of a manifest file as the UTF-8 text that the reader takes: UTF-8 as it is, UTF-16
// with a byte order mark of either byte order (what Notepad saves as "Unicode") converted,
// line by line the same. Refused, naming the encoding: UTF-16 cut off or with an unpaired
// surrogate, UTF-32, and a zero byte (UTF-16 saved without a byte order mark).
std::string ManifestUtf8(std::string_view bytes, const std::string& source);

// "SOURCE:LINE: Problem".
std::string ManifestMessage(const std::string& source, int line, const std::string& problem);

}  // namespace sfx
