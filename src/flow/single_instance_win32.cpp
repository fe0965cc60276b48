#include "flow/single_instance_win32.h"

#include <windows.h>

#include <string>

#include "base/fnv1a.h"

namespace sfx {
namespace {

std::wstring LockName(std::span<const uint8_t> package) {
  // In the session's own namespace: a name in the global one any local user could create first,
  // and so stop every installer on the machine. Copies in other sessions meet at the
  // destination's lock instead (engine/destination_lock_win32.h), which only those who can
  // write the destination can take.
  std::wstring name = L"Local\\sfxpatch-";
  // The package's length, its start (the settings and the first items) and its end tell
  // packages apart; reading the whole of a large package here would bring every page of it in
  // before the first page of the installer shows.
  constexpr std::size_t kPart = std::size_t{1} << 20;
  const uint64_t length = package.size();
  uint64_t hash = Fnv1a64({reinterpret_cast<const uint8_t*>(&length), sizeof length});
  if (package.size() <= 2 * kPart) {
    hash = Fnv1a64(package, hash);
  } else {
    hash = Fnv1a64(package.first(kPart), hash);
    hash = Fnv1a64(package.last(kPart), hash);
  }
  for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(hash >> shift) & 0xF];
  return name;
}

}  // namespace

std::optional<SingleInstance> SingleInstance::Take(std::span<const uint8_t> package) {
  UniqueHandle mutex(CreateMutexW(nullptr, FALSE, LockName(package).c_str()));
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
