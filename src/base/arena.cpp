/*
 * Hands out memory by moving a cursor through the newest block; a record that does not fit opens a
 * new block, and whatever was left in the old block stays unused until Release.
 */
#include "base/arena.h"

#include <algorithm>
#include <cstdint>

namespace sfx {

void* Arena::Allocate(std::size_t bytes, std::size_t alignment) {
  static_assert(kFirstBlock % alignof(std::max_align_t) == 0);
  if (alignment > alignof(std::max_align_t)) throw std::bad_alloc();
  // Distance up to the next multiple of Alignment: an address ending in 5 with alignment 8 gives
  // 3, and an aligned address gives 0.
  std::size_t padding = (alignment - reinterpret_cast<std::uintptr_t>(next_) % alignment) % alignment;
  // Two tests, so that left_ - padding cannot wrap below zero.
  if (left_ < padding || left_ - padding < bytes) {
    // A record larger than a block gets a block of its own size.
    std::size_t size = std::max(bytes, block_size_);
    // Room in the list comes first, so that a failure here leaves the arena as it was.
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    next_ = blocks_.back().get();
    left_ = size;
    padding = 0;
    // The next block is twice this one's size: 4 KB, 8 KB, and so on up to 1 MB.
    block_size_ = std::min(block_size_ * 2, kLargestBlock);
  }
  void* result = next_ + padding;
  next_ += padding + bytes;
  left_ -= padding + bytes;
  return result;
}

void Arena::Release() noexcept {
  blocks_.clear();
  next_ = nullptr;
  left_ = 0;
  block_size_ = kFirstBlock;
}

}  // namespace sfx
