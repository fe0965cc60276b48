#include "base/error.h"

#include <new>
#include <stdexcept>

namespace sfx {

void ThrowStreamReadError() { throw Error(kStreamReadError); }
void ThrowStreamWriteError() { throw Error(kStreamWriteError); }
void ThrowOutOfMemory() { throw Error(kOutOfMemory); }

std::vector<uint8_t> AllocateBytes(std::size_t size) {
  try {
    return std::vector<uint8_t>(size);
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  } catch (const std::length_error&) {
    ThrowOutOfMemory();
  }
}

}  // namespace sfx
