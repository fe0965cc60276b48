#pragma once
// What a package holds, as a readable listing: the settings and every item, with the
// contents of its patch.
#include <cstdint>
#include <span>
#include <string>

namespace sfx {

// The package in File: the RCDATA resource "LR4" of an installer, or File itself when it is
// not a PE file. An installer without one fails with "Resource LR4 not found", as the
// installer itself does.
std::span<const uint8_t> PackageIn(std::span<const uint8_t> file);

// The listing, in UTF-8. A package that the installer could not load fails with the message
// that the installer's error box would show; a patch that the installer would refuse is
// listed with the message its item would be skipped with.
std::string ListPackage(std::span<const uint8_t> package);

}  // namespace sfx
