/*
 * Writes a package into a copy of the stub with the system's resource update calls. The stub is
 * copied to Out, the copy is opened for update, the package is added as an RT_RCDATA resource
 * named kPackageResourceName with neutral language, and the change is committed. Each failing step
 * throws an Error with the system's reason.
 */
#include "driver/resource_update_win32.h"

#include <windows.h>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "package/package_resource_win32.h"

namespace sfx {
namespace {

// When the last error code is 0, a fixed text is used instead of a system message; this is why
// each step clears the code first.
[[noreturn]] void Fail(const std::string& what) {
  DWORD code = GetLastError();
  std::string reason = code == 0 ? "the system gave no reason" : SystemErrorText(code);
  throw Error(what + ": " + reason);
}

}  // namespace

void EmbedPackageWithSystemApi(const std::string& stub, std::span<const uint8_t> package, const std::string& out) {
  // A resource's size is a DWORD, and the package format counts in 32-bit signed lengths.
  if (package.size() > 0x7FFFFFFFu) throw Error("The package is larger than 2 GB");
  // Cleared so that a failure which sets no code is reported as having no reason, not with an
  // older code.
  SetLastError(0);
  if (!CopyFileA(stub.c_str(), out.c_str(), FALSE)) Fail("Cannot copy \"" + stub + "\" to \"" + out + "\"");
  SetLastError(0);
  HANDLE update = BeginUpdateResourceA(out.c_str(), FALSE);
  if (update == nullptr) Fail("Cannot open \"" + out + "\" for a resource update");
  SetLastError(0);
  if (!UpdateResourceA(update, MAKEINTRESOURCEA(10), kPackageResourceName,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), const_cast<uint8_t*>(package.data()),
                       static_cast<DWORD>(package.size()))) {
    DWORD code = GetLastError();
    // Discarding the update leaves Out as it was copied. The error code is saved around this call
    // and restored, because EndUpdateResourceA may change it.
    EndUpdateResourceA(update, TRUE);
    SetLastError(code);
    Fail("Cannot write the package into \"" + out + "\"");
  }
  SetLastError(0);
  // FALSE commits the update to the file.
  if (!EndUpdateResourceA(update, FALSE)) Fail("Cannot write the resources of \"" + out + "\"");
}

}  // namespace sfx
