#pragma once
// How a form that sfxpack measures learns that it can no longer be the smallest: the encoder
// asks, as its output grows, with the output's size so far; the answer true stops it.
#include <cstdint>
#include <functional>

namespace sfx {

// Given the bytes the encoder has produced so far (the final output is at least as large);
// true stops the encoder, which then has no output. Empty: never stop.
using OutputWatch = std::function<bool(uint64_t size_so_far)>;

}  // namespace sfx
