#pragma once
#include <cstdint>
#include <vector>

namespace sfx {

// A small package that shows what the installer does: a product name, a picture and a few
// items of different actions.
std::vector<uint8_t> DemoPackage();

}  // namespace sfx
