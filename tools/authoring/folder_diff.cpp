/*
 * Compares two folders and builds the text of an update manifest. FilesBelow lists each side,
 * DiffFolders walks the union of their paths in sorted order, and ManifestWriter collects the
 * header settings and one [item] section per deleted, added or changed file. Added files become
 * replacements carrying a result hash. Changed files are measured by MeasureForms and written as
 * the smallest form, with both hashes. Identical files yield no item. Progress advances by the
 * bytes read on each side, matching the total summed from the listed sizes beforehand.
 */
#include "authoring/folder_diff.h"

#include <algorithm>
#include <map>

#include "authoring/changed_file_forms.h"
#include "authoring/content_hash.h"
#include "authoring/delta_encode.h"
#include "authoring/file_io.h"
#include "base/error.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

// Data is stored compressed wherever that makes it smaller.
constexpr const char* kCompressLine = "compress = lzma";

// The SHA-256 of the content as hex, used for the version that the installer must produce.
std::string ResultHashLine(std::span<const uint8_t> content) { return "result-hash = " + HexText(Sha256(content)); }

// The constructor writes the header and empty [update] settings for the vendor to fill in. Each
// Item appends a section, and Text hands over the result.
class ManifestWriter {
 public:
  // base_ is made absolute and normalized so that Reference compares it with equally normalized
  // file paths.
  ManifestWriter(const fs::path& old_folder, const fs::path& new_folder, const fs::path& manifest_folder)
      : old_(old_folder), new_(new_folder), base_(fs::absolute(manifest_folder).lexically_normal()) {
    text_ = "# The update from \"" + old_folder.generic_string() + "\" to \"" + new_folder.generic_string() +
            "\", written by sfxpack diff.\n"
            "# Fill in the settings, then build the installer:  sfxpack build MANIFEST -o setup.exe\n"
            "# docs/manifest.md describes every key.\n\n"
            "[update]\n"
            "language = en\n"
            "product =\n"
            "destination =\n"
            "caption =\n"
            "button =\n"
            "# document = license\n"
            "# document-file = license.txt\n"
            "# picture = picture.bmp\n"
            "author =\n"
            "mail =\n"
            "web =\n";
  }

  // Each call counts one item. For example, "a/b/c.dll" gives "folder = a\b" and "name = c.dll". A
  // non-empty comment goes on a '#' line above the section.
  void Item(const std::string& relative, std::string_view action, const std::vector<std::string>& lines,
            const std::string& comment = "") {
    ++item_count_;
    text_ += "\n";
    if (!comment.empty()) text_ += "# " + comment + "\n";
    text_ += "[item]\n";
    const fs::path path(relative);
    std::string folder = path.parent_path().generic_string();
    for (char& c : folder) {
      if (c == '/') c = '\\';
    }
    if (!folder.empty()) text_ += "folder = " + folder + "\n";
    text_ += "name = " + path.filename().string() + "\n";
    text_ += "action = " + std::string(action) + "\n";
    for (const std::string& line : lines) text_ += line + "\n";
  }

  // Where the manifest finds the file: relative to the manifest's folder when the two share
  // a folder below the root (so that the tree can move as a whole), else the full path.
  std::string Reference(const fs::path& root, const std::string& relative) const {
    // For example, with base_ /home/u/work (depth 3), /home/u/work/new/a.txt gives "new/a.txt" (0
    // climbs). /data/old/x gives "../../../data/old/x", whose 3 climbs reach the root, so the full
    // path is used. An empty result, such as for another drive, also falls back to the full path.
    const fs::path file = fs::absolute(root / fs::path(relative)).lexically_normal();
    const fs::path from_base = file.lexically_relative(base_);
    const auto climbs = std::count(from_base.begin(), from_base.end(), fs::path(".."));
    const fs::path below_root = base_.relative_path();
    const auto depth = std::distance(below_root.begin(), below_root.end());
    return (!from_base.empty() && climbs < depth ? from_base : file).generic_string();
  }

  std::string OldFile(const std::string& relative) const { return Reference(old_, relative); }
  std::string NewFile(const std::string& relative) const { return Reference(new_, relative); }
  // Moves the text out, so it is called once, after the last Item.
  std::string Text() { return std::move(text_); }
  std::size_t ItemCount() const { return item_count_; }

 private:
  fs::path old_;
  fs::path new_;
  fs::path base_;
  std::string text_;
  std::size_t item_count_ = 0;
};

}  // namespace

// Throws if root is not a folder or if listing fails; the loop stops at the first error. An
// entry's status follows links, so a link to a regular file is listed as that file.
std::map<std::string, uint64_t> FilesBelow(const fs::path& root) {
  std::error_code error;
  if (!fs::is_directory(root, error)) throw Error("\"" + root.string() + "\" is not a folder");
  std::map<std::string, uint64_t> files;
  for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (it->is_regular_file()) files.emplace(it->path().lexically_relative(root).generic_string(), it->file_size());
  }
  if (error) throw Error("Cannot list \"" + root.string() + "\": " + error.message());
  return files;
}

FolderDiff DiffFolders(const fs::path& old_folder, const fs::path& new_folder, const fs::path& manifest_folder,
                       Progress& progress) {
  const std::map<std::string, uint64_t> old_files = FilesBelow(old_folder);
  const std::map<std::string, uint64_t> new_files = FilesBelow(new_folder);
  // Only the bytes actually read are counted: new files, plus old files that have a new namesake.
  // Deleted files are never read.
  uint64_t total = 0;
  for (const auto& [relative, size] : new_files) {
    total += size;
    if (const auto old = old_files.find(relative); old != old_files.end()) total += old->second;
  }

  // Every path of either side once, in order.
  std::map<std::string, int> paths;
  // Bit 1 marks the old side and bit 2 the new side, so 3 means both.
  for (const auto& [relative, size] : old_files) paths[relative] |= 1;
  for (const auto& [relative, size] : new_files) paths[relative] |= 2;

  FolderDiff diff;
  ManifestWriter manifest(old_folder, new_folder, manifest_folder);
  const ProgressStage stage(progress, "Comparing", total);
  for (const auto& [relative, sides] : paths) {
    if (sides == 1) {
      manifest.Item(relative, "delete", {});
      continue;
    }
    const std::string to_line = "data = " + manifest.NewFile(relative);
    if (sides == 2) {
      // The installer makes the folders that a replacement needs.
      if (new_files.at(relative) > 0x7FFFFFFF) throw Error("\"" + relative + "\" is 2 GB or larger, too large for a package");
      const std::vector<uint8_t> added = ReadWholeFile((new_folder / fs::path(relative)).string());
      progress.Advance(added.size());
      // The new file gets only its result hash: there is no old version to check.
      manifest.Item(relative, "replace", {to_line, ResultHashLine(added), kCompressLine});
      continue;
    }
    const std::vector<uint8_t> before = ReadWholeFile((old_folder / fs::path(relative)).string());
    const std::vector<uint8_t> after = ReadWholeFile((new_folder / fs::path(relative)).string());
    // Making the forms takes longer than reading both files: the old one counts now, the new
    // one once its forms are made.
    progress.Advance(before.size());
    // Identical files need no item, but both reads still advance progress.
    if (before == after) {
      progress.Advance(after.size());
      continue;
    }
    // The largest old size allowed is 0x7FFFFFFF bytes.
    if (before.size() > 0x7FFFFFFF) {
      throw Error("\"" + relative + "\": the old file is 2 GB or larger, too large for a size check");
    }
    // The hashes make the installer refuse a file of another version, and check its work.
    const std::string source_hash = "source-hash = " + HexText(Sha256(before));
    const std::string from_line = "from = " + manifest.OldFile(relative);
    const std::string new_to_line = "to = " + manifest.NewFile(relative);
    ChangedFileForms forms;
    try {
      // Failures are rethrown with the file's path in front.
      forms = MeasureForms(before, after);
    } catch (const Error& failure) {
      throw Error("\"" + relative + "\": " + failure.Message());
    }
    progress.Advance(after.size());
    const std::string sizes = forms.Listing();
    // The listing of each form's size becomes the item's comment. A replacement of a changed file
    // still carries source-hash, so the installer can refuse a file of another version.
    switch (forms.Smallest()) {
      case ChangedFileForm::Delta:
        manifest.Item(relative, "delta",
                      {from_line, new_to_line, "method = " + std::string(DeltaMethodNameOf(forms.DeltaMethod)),
                       source_hash, ResultHashLine(after)},
                      sizes);
        break;
      case ChangedFileForm::BytePatch:
        manifest.Item(relative, "bytes",
                      {from_line, new_to_line, "check-size = from", source_hash, ResultHashLine(after), kCompressLine},
                      sizes);
        break;
      case ChangedFileForm::Replacement:
        manifest.Item(relative, "replace", {to_line, source_hash, ResultHashLine(after), kCompressLine}, sizes);
        break;
    }
  }
  // Read before Text, which moves the manifest out.
  diff.ItemCount = manifest.ItemCount();
  diff.Manifest = manifest.Text();
  return diff;
}

}  // namespace sfx
