#pragma once
// The resource types that Windows numbers, by the names resource scripts give them: the
// manifest accepts the names, and the package listing shows them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace sfx {

// The number of a type name (ASCII letter case ignored), or nothing when it names none.
std::optional<uint16_t> ResourceTypeNumber(std::string_view name);
// The name of a numbered type, or "" when it has none.
std::string_view ResourceTypeName(uint16_t number);

}  // namespace sfx
