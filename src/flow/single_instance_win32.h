#pragma once
// One copy of an installer at a time: two copies of the same update working on the same files
// would take each other's backups and half-written files. The lock is a named mutex, named
// after the package, so that copies of one installer under other names find each other, while
// installers of other packages run freely. It holds within the user's session; across
// sessions the destination's lock keeps runs apart.
#include <optional>
#include <span>
#include <cstdint>

#include "base/unique_handle_win32.h"

namespace sfx {

class SingleInstance {
 public:
  // The lock for Package, or nothing when another process holds it already. The lock ends with
  // the process.
  static std::optional<SingleInstance> Take(std::span<const uint8_t> package);

 private:
  explicit SingleInstance(UniqueHandle mutex) : mutex_(std::move(mutex)) {}
  UniqueHandle mutex_;
};

}  // namespace sfx
