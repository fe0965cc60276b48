#include "authoring/platform/side_by_side.h"

#include <exception>

namespace sfx {

// The Windows build's runtime has no std::thread (win32 threads); the work runs in order.
void RunSideBySide(const std::vector<std::function<void()>>& work) {
  std::exception_ptr first_failure;
  for (const std::function<void()>& piece : work) {
    try {
      piece();
    } catch (...) {
      if (!first_failure) first_failure = std::current_exception();
    }
  }
  if (first_failure) std::rethrow_exception(first_failure);
}

}  // namespace sfx
