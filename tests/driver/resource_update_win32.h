#pragma once
// Puts a package into an installer through the system's resource update API: the reference
// that the tests hold sfxpack's own resource writer against.
#include <cstdint>
#include <span>
#include <string>

namespace sfx {

// Raises an Error naming the step that failed and the system's reason.
void EmbedPackageWithSystemApi(const std::string& stub, std::span<const uint8_t> package, const std::string& out);

}  // namespace sfx
