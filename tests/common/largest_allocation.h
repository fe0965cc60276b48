#pragma once
// The largest single allocation an action makes, as AddressSanitizer's allocation hooks see
// it: lets a test hold a reader of hostile data to the memory that the data's own bytes
// justify, where the refusal alone would look the same after a huge allocation. Builds
// without the sanitizer (the Windows ones) see nothing and give 0.
#include <atomic>
#include <cstddef>

#ifdef __SANITIZE_ADDRESS__
// Declared by LLVM's sanitizer/allocator_interface.h, which GCC does not ship; its runtime has it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace sfx {

namespace allocation_watch {
inline std::atomic<bool> watching{false};
inline std::atomic<std::size_t> largest{0};

inline void Allocated(const volatile void*, std::size_t size) {
  if (!watching.load()) return;
  std::size_t seen = largest.load();
  while (size > seen && !largest.compare_exchange_weak(seen, size)) {
  }
}
inline void Freed(const volatile void*) {}
}  // namespace allocation_watch

// Runs Action (which must not throw) and gives the size of the largest allocation made
// meanwhile, on any thread.
template <typename Action>
std::size_t LargestAllocation(Action&& action) {
#ifdef __SANITIZE_ADDRESS__
  // The runtime keeps a few hooks for the process's life: ours is installed once.
  static const bool installed =
      __sanitizer_install_malloc_and_free_hooks(allocation_watch::Allocated, allocation_watch::Freed) != 0;
  allocation_watch::largest = 0;
  allocation_watch::watching = installed;
  action();
  allocation_watch::watching = false;
  return allocation_watch::largest.load();
#else
  action();
  return 0;
#endif
}

}  // namespace sfx
