#pragma once
// Builds the package that a manifest describes: reads the files it names, computes the byte
// and resource patches, and writes the container file.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "authoring/manifest/manifest.h"
#include "authoring/package/cached_item_data.h"
#include "authoring/package/package_writer.h"
#include "authoring/pe/installer_identity.h"
#include "authoring/platform/progress.h"

namespace sfx {

// The package of Manifest, whose relative file names count from Folder. Every failure is an
// Error of the form "MANIFEST:LINE: problem", naming the line that named the file; a manifest
// without the texts that every run shows ("product", "caption", "button") is refused before
// any file is read. Progress counts the bytes read. Layout is where the package keeps its items,
// Settings_form how it keeps its picture and document. Cached, when given, offers the deltas and
// compressed data that sfxpack diff made: the package is the same to the byte with it or
// without it.
std::vector<uint8_t> BuildPackage(const Manifest& manifest, const std::filesystem::path& folder, Progress& progress,
                                  ItemLayout layout = ItemLayout::Table,
                                  SettingsForm settings_form = SettingsForm::CompressedWhereSmaller,
                                  CachedItemData* cached = nullptr);

// The icon and version information that Manifest gives the installer written as
// OutputName (its file name, without a folder), with the same kind of errors.
InstallerIdentity BuildIdentity(const Manifest& manifest, const std::filesystem::path& folder, const std::string& output_name);

}  // namespace sfx
