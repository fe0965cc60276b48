#pragma once
// A new file of ours beside a target (a replacement, a backup copy, a saved overlay), created
// with CREATE_NEW under a name nobody else chose and used through the handle that created it:
// it is never opened again by name. Unless it was kept (moved into place, or left for the user
// to find), it is removed through that handle.
#include <windows.h>

#include <string>

#include "engine/contained_target_win32.h"

namespace sfx {

class NewFileBeside {
 public:
  // Raises "<What> "<full path of Name>". <reason>" when no such file can be made.
  NewFileBeside(const ContainedTarget& target, const std::string& what, const std::string& name);
  ~NewFileBeside();
  NewFileBeside(const NewFileBeside&) = delete;
  NewFileBeside& operator=(const NewFileBeside&) = delete;

  HANDLE Handle() const { return file_.Handle.Get(); }
  FileIdentity Identity() const { return file_.Identity(); }
  const std::wstring& Path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  OpenedFile file_;
  std::wstring path_;
  bool kept_ = false;
};

}  // namespace sfx
