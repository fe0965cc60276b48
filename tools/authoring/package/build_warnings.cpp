/*
 * Produces the build's warnings for a manifest: one when it has no items, one line naming every
 * byte-patch item whose two files hold the same bytes, and, for a picture, one when its size
 * differs from the setup page's picture box and one when its file is larger than an uncompressed
 * BMP of its pixels would be. The box size comes from laying out the setup page for an empty
 * TUpdateFile. Files that cannot be read add no warning.
 */
#include "authoring/package/build_warnings.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <unordered_set>

#include "authoring/platform/file_io.h"
#include "authoring/platform/utf8_path.h"
#include "package/picture.h"
#include "package/update_file.h"
#include "ui/pages/setup_layout.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

// True when the two files hold the same bytes; false also when either cannot be read.
bool SameFiles(const fs::path& a, const fs::path& b) {
  std::error_code error;
  const auto size = fs::file_size(a, error);
  // Differing sizes answer without reading; the second size call reuses Error, so it is checked
  // only after that call.
  if (error || fs::file_size(b, error) != size || error) return false;
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  if (!first || !second) return false;
  std::vector<char> one(1 << 20), two(1 << 20);
  for (;;) {
    first.read(one.data(), static_cast<std::streamsize>(one.size()));
    second.read(two.data(), static_cast<std::streamsize>(two.size()));
    // Equal sizes should give equal reads, so reads of different lengths mean the files changed or
    // failed.
    if (first.gcount() != second.gcount()) return false;
    if (!std::equal(one.begin(), one.begin() + first.gcount(), two.begin())) return false;
    // A short or empty read ends the loop, and the files are equal only when both streams reached
    // their end.
    if (first.gcount() == 0 || !first || !second) return first.eof() && second.eof();
  }
}

// "6", "6 and 12", "6, 12 and 20".
std::string Lines(const std::vector<int>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // For {6, 12, 20}: ", " before 12, " and " before the last, giving "6, 12 and 20".
    if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
    text += std::to_string(lines[i]);
  }
  return text;
}

// The size of an uncompressed bottom-up BMP of Width x Height at Bits per pixel, with a
// palette of Colours entries: rows are padded to four bytes.
uint64_t BmpSize(int32_t width, int32_t height, int bits, int colours) {
  // Width 100 at 8 bits gives 800 bits, which is 25 words and so 100 bytes per row; with height 50
  // and 256 colours that is 14 + 40 + 1024 + 5000 = 6078.
  const uint64_t row = (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4;
  return 14 + 40 + uint64_t(colours) * 4 + row * uint64_t(height);
}

void PictureWarnings(const Manifest& manifest, const fs::path& folder, std::vector<std::string>& warnings) {
  const ManifestFile& file = *manifest.Picture;
  std::vector<uint8_t> bytes;
  TPicture picture;
  try {
    bytes = ReadWholeFile(TextOfPath(folder / PathOfText(file.Path)));
    picture.LoadFromBmp(bytes);
  } catch (const std::exception&) {
    // A picture that cannot be read or parsed is passed over here.
    return;
  }
  const PictureBoxSize box = SetupPictureBox();
  if (picture.Width() != box.Width || picture.Height() != box.Height) {
    warnings.push_back(ManifestMessage(
        manifest.Source, file.Line,
        "the picture is " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) +
            " pixels, the setup page shows " + std::to_string(box.Width) + " x " + std::to_string(box.Height) +
            " (unscaled from the top left corner: a larger one is cut off, a smaller one leaves the rest white)"));
  }
  // Every customer downloads the picture: more bytes than its pixels need are wasted.
  std::unordered_set<uint32_t> colours;
  for (uint32_t pixel : picture.Pixels()) {
    // Counting stops at the 257th distinct colour, enough to know that no 8-bit palette holds
    // them.
    if (colours.insert(pixel).second && colours.size() > 256) break;
  }
  const bool paletted = colours.size() <= 256;
  // The 8-bit size assumes a full 256-entry palette; the 24-bit size has none.
  const uint64_t needed = paletted ? BmpSize(picture.Width(), picture.Height(), 8, 256)
                                   : BmpSize(picture.Width(), picture.Height(), 24, 0);
  // Only a file larger than that is warned of.
  if (bytes.size() > needed) {
    warnings.push_back(ManifestMessage(manifest.Source, file.Line,
                                       "the picture's file has " + std::to_string(bytes.size()) + " bytes; as " +
                                           (paletted ? "an 8-bit" : "a 24-bit") + " BMP it would have " +
                                           std::to_string(needed)));
  }
}

}  // namespace

PictureBoxSize SetupPictureBox() {
  const PageLayout layout = SetupPageLayout(TUpdateFile{}, "");
  const Bounds& place = layout.Controls.at(setup_page::Picture).Place;
  return {place.Width, place.Height};
}

std::vector<std::string> BuildWarnings(const Manifest& manifest, const fs::path& folder) {
  std::vector<std::string> warnings;
  if (manifest.Items.empty()) {
    warnings.push_back(ManifestMessage(manifest.Source, 0, "the update has no items: its installer changes no file"));
  }
  std::vector<int> unchanged;
  for (const ManifestItem& item : manifest.Items) {
    // Only byte-patch items naming both files are compared, with paths taken from Folder.
    if (item.Action == ActionBytePatch && item.From && item.To &&
        SameFiles(folder / PathOfText(item.From->Path), folder / PathOfText(item.To->Path))) {
      unchanged.push_back(item.Line);
    }
  }
  if (!unchanged.empty()) {
    warnings.push_back(ManifestMessage(
        manifest.Source, 0,
        (unchanged.size() == 1 ? "the bytes item at line " + Lines(unchanged) + " changes nothing: its two files are"
                               : "the bytes items at lines " + Lines(unchanged) + " change nothing: their two files are") +
            " the same"));
  }
  // Picture warnings only when the manifest names a picture.
  if (manifest.Picture) PictureWarnings(manifest, folder, warnings);
  return warnings;
}

}  // namespace sfx
