#pragma once
// sfxpack verify: a package applied, with the installer's own portable code, to a copy of the
// old product folder held in memory, and the result compared with the new folder file by
// file. A vendor runs it before shipping.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace sfx {

struct VerifyOutcome {
  std::vector<std::string> Problems;  // one line each, UTF-8; none: the package is right
  std::size_t FilesCompared = 0;      // files of the new folder found as they should be
};

// Applies Package's items in order as the installer would below a destination that holds Old:
// checks (size, source hash) that fail skip an item as they would there, and each failure is a
// problem. Resource items, which Windows itself applies, cannot be checked here and are
// problems too. Then every file of New must be there with its content, and no file left that
// New does not hold. Fails with the installer's message for a package it could not load.
VerifyOutcome VerifyPackage(std::span<const uint8_t> package, const std::filesystem::path& old_folder,
                            const std::filesystem::path& new_folder);

}  // namespace sfx
