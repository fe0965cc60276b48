#include "authoring/platform/freed_memory.h"

#include <malloc.h>

namespace sfx {

// glibc raises its threshold for mapping a buffer of its own to the largest one freed, and keeps
// those below it, which took diff's peak memory a third above what it held at once
// (bench/delta_bench): a fixed threshold keeps it where it is.
void ReturnLargeBuffersWhenFreed() { mallopt(M_MMAP_THRESHOLD, 1 << 20); }

// The smaller buffers stay in the heaps of the threads that freed them until trimmed.
void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace sfx
