#include "base/error.h"

namespace sfx {

void ThrowStreamReadError() { throw Error(kStreamReadError); }
void ThrowStreamWriteError() { throw Error(kStreamWriteError); }
void ThrowOutOfMemory() { throw Error(kOutOfMemory); }

std::string MessageOf(const std::exception& failure) {
  if (const auto* error = dynamic_cast<const Error*>(&failure)) return error->Message();
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr ||
      dynamic_cast<const std::length_error*>(&failure) != nullptr) {
    return kOutOfMemory;
  }
  return failure.what();
}

}  // namespace sfx
