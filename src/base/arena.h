#pragma once
// An arena: memory handed out in order from a few large blocks and given back all at once.
// For many small records that are made together and released together, it saves the general
// heap's per-record bookkeeping and its time.
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace sfx {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Alignment: a power of two no larger than the heap's own (a block's start).
  void* Allocate(std::size_t bytes, std::size_t alignment);
  // Gives every block back; nothing allocated before may be used afterwards.
  void Release() noexcept;

 private:
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t block_size_ = kFirstBlock;

  static constexpr std::size_t kFirstBlock = 4 * 1024;
  // Blocks stop growing here, so that at most this much lies unused at the end.
  static constexpr std::size_t kLargestBlock = 1024 * 1024;
};

// A standard allocator over an Arena: containers using it release nothing one by one, and
// their memory goes when the arena is released.
template <typename T>
class ArenaAllocator {
 public:
  using value_type = T;

  explicit ArenaAllocator(Arena* arena) noexcept : arena_(arena) {}
  template <typename U>
  ArenaAllocator(const ArenaAllocator<U>& other) noexcept : arena_(other.arena()) {}

  T* allocate(std::size_t count) {
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(arena_->Allocate(count * sizeof(T), alignof(T)));
  }
  void deallocate(T*, std::size_t) noexcept {}

  Arena* arena() const noexcept { return arena_; }
  friend bool operator==(const ArenaAllocator& a, const ArenaAllocator& b) noexcept {
    return a.arena_ == b.arena_;
  }

 private:
  Arena* arena_;
};

}  // namespace sfx
