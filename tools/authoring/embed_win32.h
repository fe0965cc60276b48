#pragma once
// Puts a package into an installer: copies the stub and writes the package into the copy as
// its RCDATA resource "LR4".
#include <cstdint>
#include <span>
#include <string>

namespace sfx {

// Raises an Error naming the step that failed and the system's reason.
void EmbedPackage(const std::string& stub, std::span<const uint8_t> package, const std::string& out);

}  // namespace sfx
