#pragma once
// The Windows benchmarks' large file: Size bytes of a pattern that no compression or page
// sharing makes cheap, written to Path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/driver.h"

inline void WriteBenchFile(const std::string& path, std::size_t size) {
  std::vector<uint8_t> content(size);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<uint8_t>((i * 2654435761u) >> 11);
  sfx::test::WriteFileBytes(path, content);
}
