#include "authoring/platform/freed_memory.h"

namespace sfx {

// The Windows heap gives large blocks back on its own, and decommits free pages as it goes.
void ReturnLargeBuffersWhenFreed() {}
void ReturnFreedMemory() {}

}  // namespace sfx
