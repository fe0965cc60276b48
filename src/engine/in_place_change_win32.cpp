/*
 * Opens a target for a change in place and refuses, in this order, an open that fails, a folder, a
 * read-only file and a file with several hard links, each with its own message.
 */
#include "engine/in_place_change_win32.h"

#include "base/error.h"
#include "engine/file_failure_win32.h"
#include "engine/full_path_win32.h"

namespace sfx {

OpenedFile OpenForChangeInPlace(const ContainedTarget& target, DWORD access, DWORD share) {
  DWORD error = 0;
  std::optional<OpenedFile> file = target.Open(access, share, error);
  if (!file) ThrowFileFailure("Cannot open file", target.Path(), target.LongPath(), error, access);
  if (file->IsFolder()) ThrowFileRefusal("Cannot open file", target.Path(), kFolderInTheWay);
  if (file->IsReadOnly()) ThrowFileRefusal("Cannot open file", target.Path(), kReadOnly);
  // A write through this handle would also show under every other link of the file, so more than
  // one link is refused.
  if (file->Info.nNumberOfLinks > 1) {
    throw Error("Cannot change file \"" + FullPathForMessages(target.Path()) +
                "\" in place. Other names (hard links) lead to the same file, and they would change too");
  }
  // The caller receives the checked handle and owns it from here.
  return std::move(*file);
}

}  // namespace sfx
