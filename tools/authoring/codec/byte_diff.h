#pragma once
// Computes the byte patch that turns one version of a file into another in place.
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

// Patch data (mode 1, runs) that gives the file From the length and content of To: the new
// length first, then a run for every stretch of bytes that differs from what the file holds
// by then (From's bytes, and zeros where the file grew). Runs that only a few equal bytes
// keep apart are written as one when that is shorter. Fails with an Error when To is 2 GB or
// larger, which the format's 32-bit signed lengths and offsets cannot describe.
std::vector<uint8_t> ComputeBytePatch(std::span<const uint8_t> from, std::span<const uint8_t> to);

}  // namespace sfx
