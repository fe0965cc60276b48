#pragma once
// Compares two versions of a product folder and writes the manifest of the update that
// turns the old one into the new one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "authoring/codec/item_data_key.h"
#include "authoring/platform/progress.h"

namespace sfx {

struct FolderDiff {
  std::string Manifest;               // UTF-8 manifest text
  std::size_t ItemCount = 0;
  // Changed files whose forms were measured: a file changed as another one was (the same old
  // and the same new content) takes that one's forms.
  std::size_t MeasuredChanges = 0;
  std::size_t Blocks = 0;        // solid blocks
  std::size_t BlockMembers = 0;  // items in them
  std::vector<std::string> Warnings;  // what the vendor must see to, one line each
};

// The symbolic links met below a folder. A Windows installer cannot make them: a link to a file
// counts as the file it points to (wherever that lies), which is what the product shows on
// Windows; a link to a folder is left out, as it may hold the tree again, or itself, and so is
// a link that leads to no file (it is broken, one of a loop of links, or a device).
struct LinksBelow {
  std::size_t ToFiles = 0;
  std::size_t ToFolders = 0;
  std::size_t ToNoFile = 0;

  LinksBelow& operator+=(const LinksBelow& other);
  // One line for the vendor, e.g. "3 symbolic links: taken as the files they point to (2),
  // left out (1 to a folder)"; empty without links.
  std::string Warning() const;
};

// The regular files below Root by their path relative to it ('/' between folders), with
// their sizes; links as LinksBelow says, counted into Links when given. Fails when Root is no
// folder or cannot be listed.
std::map<std::string, uint64_t> FilesBelow(const std::filesystem::path& root, LinksBelow* links = nullptr);

// Takes the data of a form that diff chose.
using ItemDataSink = std::function<void(const ItemDataEntry&)>;

// Every file below New that differs from its namesake below Old becomes the smallest of a
// delta, a byte patch with a size check and a compressed replacement (changed_file_forms.h),
// with a comment that lists each form's size, or a member of a solid block where that makes
// the package smaller (block_choice.h), with a comment above the block that gives its size
// against its members' forms alone; a file only below New a replacement; a file
// only below Old a deletion; symbolic links below either as FilesBelow takes them, with one
// warning that counts them. Items follow the files' paths in order. A changed file's item
// carries the SHA-256 of both versions (source-hash, result-hash), a new file's the hash of its
// content; replacements and byte patches ask for compressed data. The manifest names the files
// relative to ManifestFolder, where it will be written, and its settings give the texts that
// every run shows for the product of New and ask for all-or-nothing runs (diff_manifest.h). A
// block's members follow one another in the block's order, where the first of them in the
// paths' order stands.
// Progress counts the bytes read. The forms of several files are measured side by side, as far
// as the platform can. Keep, when given, gets the data of each changed file's form as it is
// chosen (a file changed the same way as another once) and of each block, for build's cache.
FolderDiff DiffFolders(const std::filesystem::path& old_folder, const std::filesystem::path& new_folder,
                       const std::filesystem::path& manifest_folder, Progress& progress, const ItemDataSink& keep = {});

}  // namespace sfx
