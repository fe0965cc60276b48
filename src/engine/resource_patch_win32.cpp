/*
 * Moves a resource-patched copy over the target in one step.
 */
#include "engine/resource_patch_win32.h"

#include <windows.h>

#include <memory>

#include "engine/file_failure_win32.h"
#include "engine/patched_copy_win32.h"

namespace sfx {

FileIdentity ApplyResourcePatch(const ContainedTarget& target, const TFileItem& item) {
  const std::unique_ptr<NewFileBeside> copy = ResourcePatchedCopy(target, item);
  DWORD error = 0;
  if (!target.MoveOver(copy->Handle(), {}, error)) {
    ThrowFileFailure("Cannot replace file", target.Path(), target.LongPath(), error, DELETE);
  }
  // Keep comes only after a successful move: when the move throws, the copy is dropped and no file
  // is left behind.
  copy->Keep();
  return copy->Identity();
}

}  // namespace sfx
