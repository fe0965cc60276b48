#include "engine/new_file_beside_win32.h"

#include <optional>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "engine/file_failure_win32.h"
#include "engine/file_information_win32.h"
#include "engine/full_path_win32.h"

namespace sfx {
namespace {

constexpr DWORD kRetryMs = 100;
constexpr const char* kCannotOpen = "Cannot open file";

}  // namespace

NewFileBeside::NewFileBeside(const ContainedTarget& target, const char* what, const std::wstring& name) {
  DWORD error = 0;
  std::optional<OpenedFile> created = target.CreateBeside(error, &path_);
  if (!created) throw Error(FileFailureText(what, name, error), error);
  file_ = std::move(*created);
}

NewFileBeside::~NewFileBeside() {
  if (!kept_) {
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(file_.Handle.Get(), FileDispositionInfo, &remove, sizeof(remove));
  }
}

void NewFileBeside::TakeBack() {
  constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE | DELETE;
  UniqueHandle file;
  for (DWORD waited = 0;; waited += kRetryMs) {
    // Shared with nobody, as when it was made; a link at the name is opened as itself.
    file = UniqueHandle(CreateFileW(path_.c_str(), kAccess, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr));
    if (file) break;
    const DWORD error = GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) || waited >= kHeldForAMomentMs) {
      // Removed once the other program lets it go, when it shares its deletion: whatever stands
      // at a name of ours, a link is removed as a name and nothing it leads to.
      constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
      file_.Handle = UniqueHandle(
          CreateFileW(path_.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      ThrowFileFailure(kCannotOpen, WithoutLongPrefix(path_), path_, error, kAccess);
    }
    Sleep(kRetryMs);
  }
  OpenedFile opened{std::move(file)};
  // On the volume it was made on, or it is not the same file.
  FileInformationOnVolume(opened.Handle.Get(), file_.Info.dwVolumeSerialNumber, opened.Info);
  if (opened.Identity() != file_.Identity() || opened.Info.nNumberOfLinks != 1 ||
      (opened.Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ThrowFileRefusal(kCannotOpen, WithoutLongPrefix(path_), "It was replaced by another program");
  }
  file_ = std::move(opened);
}

}  // namespace sfx
