#include "authoring/platform/move_into_place.h"

#include <windows.h>

#include "base/system_error_win32.h"

namespace sfx {

std::string MoveIntoPlace(const std::string& from, const std::string& to) {
  // The ANSI call takes the path as sfxpack holds it: in its code page, UTF-8.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return SystemErrorText(GetLastError());
}

}  // namespace sfx
