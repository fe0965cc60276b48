#include "flow/single_instance_win32.h"

#include <windows.h>

#include <string>

#include "base/fnv1a.h"

namespace sfx {
namespace {

std::string LockName(std::span<const uint8_t> package) {
  // In the global namespace: a second copy started in another session (another user at the same
  // machine, an administrator's remote session) would work on the same files too.
  std::string name = "Global\\sfxpatch-";
  const uint64_t hash = Fnv1a64(package);
  for (int shift = 60; shift >= 0; shift -= 4) name += "0123456789abcdef"[(hash >> shift) & 0xF];
  return name;
}

}  // namespace

std::optional<SingleInstance> SingleInstance::Take(std::span<const uint8_t> package) {
  UniqueHandle mutex(CreateMutexA(nullptr, FALSE, LockName(package).c_str()));
  const DWORD error = GetLastError();
  if (mutex) {
    if (error == ERROR_ALREADY_EXISTS) return std::nullopt;
    return SingleInstance(std::move(mutex));
  }
  // It exists, made by a copy that runs with other rights.
  if (error == ERROR_ACCESS_DENIED) return std::nullopt;
  // The lock only guards against a mistake: a system that cannot make one does not stop the
  // update.
  return SingleInstance(UniqueHandle());
}

}  // namespace sfx
