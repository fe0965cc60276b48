#include "engine/byte_patch_win32.h"

#include <windows.h>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "base/unique_handle_win32.h"
#include "engine/byte_patch_data.h"
#include "engine/full_path_win32.h"
#include "engine/in_place_change_win32.h"
#include "engine/handle_file_win32.h"
#include "engine/paged_writer.h"
#include "engine/patch_data.h"

namespace sfx {

namespace {

void Write(HANDLE file, const BytePatch& patch) {
  HandleFile io(file);
  if (io.Length() != patch.NewLength) io.SetLength(patch.NewLength);
  WriteRecordsPaged(io, patch);
}

}  // namespace

void ApplyBytePatch(const std::string& target, const TFileItem& item) {
  OutOfMemoryAsError([&] {
    // Every check of the patch comes before the file is opened: a bad patch changes nothing.
    BytePatch patch = ParseBytePatch(PatchDataOf(item));
    UniqueHandle file(CreateFileA(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      DWORD code = GetLastError();
      throw Error("Cannot open file \"" + FullPathName(target) + "\". " + SystemErrorText(code), code);
    }
    Write(file.Get(), patch);
  });
}

void ApplyBytePatch(const ContainedTarget& target, const TFileItem& item) {
  OutOfMemoryAsError([&] {
    BytePatch patch = ParseBytePatch(PatchDataOf(item));
    OpenedFile file = OpenForChangeInPlace(target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
    Write(file.Handle.Get(), patch);
  });
}

}  // namespace sfx
