#include "authoring/side_by_side.h"

namespace sfx {

// The Windows build's runtime has no std::thread (win32 threads); the work runs in order.
void RunSideBySide(const std::vector<std::function<void()>>& work) {
  for (const std::function<void()>& piece : work) piece();
}

}  // namespace sfx
