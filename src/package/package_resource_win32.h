#pragma once
// The package's place in the program's own executable.
#include <windows.h>

#include <cstdint>
#include <span>

namespace sfx {

inline constexpr const char* kPackageResourceName = "LR4";

// The bytes of the RCDATA resource Name of Module, where they lie in the mapped image.
// A missing resource raises "Resource <Name> not found".
std::span<const uint8_t> ModuleRcData(HMODULE module, const char* name);

}  // namespace sfx
