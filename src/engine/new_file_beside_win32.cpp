#include "engine/new_file_beside_win32.h"

#include <optional>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "engine/full_path_win32.h"

namespace sfx {

NewFileBeside::NewFileBeside(const ContainedTarget& target, const std::string& what, const std::string& name) {
  DWORD error = 0;
  std::optional<OpenedFile> created = target.CreateBeside(error, &path_);
  if (!created) throw Error(what + " \"" + FullPathName(name) + "\". " + SystemErrorText(error), error);
  file_ = std::move(*created);
}

NewFileBeside::~NewFileBeside() {
  if (!kept_) {
    FILE_DISPOSITION_INFO remove{TRUE};
    SetFileInformationByHandle(file_.Handle.Get(), FileDispositionInfo, &remove, sizeof(remove));
  }
}

}  // namespace sfx
