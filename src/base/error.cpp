#include "base/error.h"

namespace sfx {

void ThrowStreamReadError() { throw Error(kStreamReadError); }
void ThrowStreamWriteError() { throw Error(kStreamWriteError); }
void ThrowOutOfMemory() { throw Error(kOutOfMemory); }

std::string MessageOf(const std::exception& failure) {
  // An Error's what() is its message. A failed allocation is told apart by the exception being
  // handled, which a catch clause can name without run-time type information (the installer
  // is built without it): Failure is that exception when it is the very same object.
  if (const std::exception_ptr handled = std::current_exception()) {
    try {
      std::rethrow_exception(handled);
    } catch (const std::bad_alloc& allocation) {
      if (&allocation == &failure) return kOutOfMemory;
    } catch (const std::length_error& size) {
      if (&size == &failure) return kOutOfMemory;
    } catch (...) {
    }
  }
  return failure.what();
}

}  // namespace sfx
