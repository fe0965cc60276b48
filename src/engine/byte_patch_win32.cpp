#include "engine/byte_patch_win32.h"

#include <windows.h>

#include "base/error.h"
#include "base/lead_bytes_win32.h"
#include "base/path_text.h"
#include "codec/byte_patch_data.h"
#include "engine/full_path_win32.h"
#include "engine/handle_file_win32.h"
#include "engine/in_place_change_win32.h"
#include "engine/paged_writer.h"
#include "package/patch_data.h"

namespace sfx {

namespace {

void Write(HANDLE file, const BytePatch& patch) {
  HandleFile io(file);
  if (io.Length() != patch.NewLength) io.SetLength(patch.NewLength);
  WriteRecordsPaged(io, patch);
}

}  // namespace

void ApplyBytePatch(const ContainedTarget& target, const TFileItem& item) {
  OutOfMemoryAsError([&] {
    BytePatch patch = ParseBytePatch(PatchDataOf(item));
    OpenedFile file = OpenForChangeInPlace(target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    Write(file.Handle.Get(), patch);
  });
}

void ApplyBytePatch(const std::string& target, const TFileItem& item) {
  const std::string full = FullPathName(target);
  ApplyBytePatch(ContainedTarget(std::string(FolderOfPath(full, SystemLeadBytes())), full), item);
}

}  // namespace sfx
