// The byte patch on a copy, for a run that moves every copy into place at its end: apart from
// the per-item byte patch, which changes its file in place, so that the installer carries it
// only once such a run calls it.
#include <windows.h>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "codec/byte_patch_data.h"
#include "engine/handle_file_win32.h"
#include "engine/paged_writer.h"
#include "engine/patched_copy_win32.h"
#include "package/patch_data.h"

namespace sfx {

std::unique_ptr<NewFileBeside> BytePatchedCopy(const ContainedTarget& target, const TFileItem& plain) {
  const BytePatch patch = ParseBytePatch(PatchDataOf(plain));
  OpenedFile source;
  std::unique_ptr<NewFileBeside> copy = CopyOfTarget(target, source);
  HandleFile io(copy->Handle(), HandleFile::WriteFailure::System);
  if (io.Length() != patch.NewLength) io.SetLength(patch.NewLength);
  PagedPatch(patch).Write(io);
  if (!FlushFileBuffers(copy->Handle())) ThrowLastSystemError();
  return copy;
}

}  // namespace sfx
