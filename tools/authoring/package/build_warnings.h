#pragma once
// What sfxpack build warns of: a manifest that builds, but most likely not into what the
// vendor meant. Each kind of warning is one line, however many items it concerns.
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/manifest/manifest.h"

namespace sfx {

// The size of the setup page's picture box, in pixels: the picture is drawn unscaled from
// its top left corner.
struct PictureBoxSize {
  int32_t Width = 0;
  int32_t Height = 0;
};
PictureBoxSize SetupPictureBox();

// The warnings for Manifest, whose relative file names count from Folder, in the form
// "MANIFEST:LINE: problem". Files that cannot be read are passed over: the build names them.
std::vector<std::string> BuildWarnings(const Manifest& manifest, const std::filesystem::path& folder);

}  // namespace sfx
