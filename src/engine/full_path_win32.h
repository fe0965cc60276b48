#pragma once
// Paths made absolute by the system.
#include <string>

namespace sfx {

// Path made absolute against the current folder; Path itself when the system cannot do it.
std::string FullPathName(const std::string& path);

}  // namespace sfx
