// The patch appliers for a target checked against its own folder, apart from the ones the
// update run calls, so that the installer does not carry them.
#include <string>

#include "base/path_text.h"
#include "engine/byte_patch_win32.h"
#include "engine/full_path_win32.h"
#include "engine/resource_patch_win32.h"

namespace sfx {

void ApplyBytePatch(const std::wstring& target, const TFileItem& item) {
  const std::wstring full = FullPathName(target);
  ApplyBytePatch(ContainedTarget(std::wstring(FolderOfPath(full)), full), item);
}

FileIdentity ApplyResourcePatch(const std::wstring& target, const TFileItem& item) {
  return ApplyResourcePatch(ContainedTarget(std::wstring(FolderOfPath(target)), target), item);
}

}  // namespace sfx
