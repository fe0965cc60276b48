// The byte patch on a copy, for a run that moves every copy into place at its end: apart from
// the per-item byte patch, which changes its file in place, so that the installer carries it
// only once such a run calls it.
#include <windows.h>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "codec/byte_patch_data.h"
#include "engine/file_failure_win32.h"
#include "engine/handle_file_win32.h"
#include "engine/in_place_change_win32.h"
#include "engine/paged_writer.h"
#include "engine/patched_copy_win32.h"
#include "package/patch_data.h"

namespace sfx {
namespace {

constexpr const char* kCannotCreate = "Cannot create file";

}  // namespace

std::unique_ptr<NewFileBeside> BytePatchedCopy(const ContainedTarget& target, const TFileItem& plain) {
  const BytePatch patch = ParseBytePatch(PatchDataOf(plain));
  PagedPatch pages(patch);
  const OpenedFile source = OpenForChangeInPlace(target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
  auto copy = std::make_unique<NewFileBeside>(target, kCannotCreate, target.Path());
  HandleFile from(source.Handle.Get());
  HandleFile to(copy->Handle(), HandleFile::WriteFailure::System);
  try {
    // Copied and patched in one pass, and flushed once.
    pages.WriteCopy(from, static_cast<uint64_t>(patch.NewLength), to);
    if (!FlushFileBuffers(copy->Handle())) ThrowLastSystemError();
  } catch (const Error& failure) {
    throw Error(FileFailureText(kCannotCreate, target.Path(), failure.SystemCode(), failure.Message()),
                failure.SystemCode());
  }
  return copy;
}

}  // namespace sfx
