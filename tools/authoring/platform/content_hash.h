#pragma once
// SHA-256 content hashes for the items' "SourceHash" and "ResultHash", and their text form in
// a manifest (64 hexadecimal digits). Computed by OpenSSL's libcrypto on Linux and by the
// system's CNG on Windows, the same as the installer's.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sfx {

std::vector<uint8_t> Sha256(std::span<const uint8_t> bytes);

// Lower-case hexadecimal digits, two per byte.
std::string HexText(std::span<const uint8_t> bytes);

// The 32 bytes that 64 hexadecimal digits (either case) spell; none for any other text.
std::optional<std::vector<uint8_t>> ParseSha256Text(std::string_view text);

}  // namespace sfx
