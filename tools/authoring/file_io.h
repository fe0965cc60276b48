#pragma once
// Whole-file reads and writes for the authoring tools and tests. Failures are Errors naming
// the file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sfx {

std::vector<uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace sfx
