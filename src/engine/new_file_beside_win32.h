#pragma once
// A new file of ours beside a target (a replacement, a backup copy, a patched copy, an undo
// record), created with CREATE_NEW under a name nobody else chose and used through the handle
// that created it; only a call that takes nothing but a name gets the name, and the file is
// checked to be ours again afterwards. Unless it was kept (moved into place, or left for the
// user to find), it is removed through that handle.
#include <windows.h>

#include <string>

#include "engine/contained_target_win32.h"

namespace sfx {

// How long a file of ours is waited for once a call by name is done with it: Explorer, an
// indexer or a virus scanner often looks at a program just after it was written.
inline constexpr DWORD kHeldForAMomentMs = 5000;

class NewFileBeside {
 public:
  // Raises "<What> "<full path of Name>". <reason>" when no such file can be made.
  NewFileBeside(const ContainedTarget& target, const char* what, const std::wstring& name);
  ~NewFileBeside();
  NewFileBeside(const NewFileBeside&) = delete;
  NewFileBeside& operator=(const NewFileBeside&) = delete;

  HANDLE Handle() const { return file_.Handle.Get(); }
  FileIdentity Identity() const { return file_.Identity(); }
  const std::wstring& Path() const { return path_; }
  void Keep() { kept_ = true; }

  // For a call that takes only a name (the system's resource update): closes the handle, runs
  // Call, and opens the file again by its path without following a link, waiting up to
  // kHeldForAMomentMs while another program holds it. Raises "Cannot open file "<full path>".
  // <reason>" when it cannot be had (one held for longer goes once it is let go), the reason
  // "It was replaced by another program" unless it is still this file, of one name (then it is
  // no longer ours to remove). When Call raises, the file is taken back first and Call's
  // failure passes on.
  template <typename Call>
  void LendByName(Call&& call) {
    file_.Handle.Reset();
    try {
      call();
    } catch (...) {
      try {
        TakeBack();
      } catch (...) {
        // Call's failure says what went wrong.
      }
      throw;
    }
    TakeBack();
  }

 private:
  void TakeBack();

  OpenedFile file_;
  std::wstring path_;
  bool kept_ = false;
};

}  // namespace sfx
