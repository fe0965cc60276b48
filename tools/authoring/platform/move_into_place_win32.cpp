#include "authoring/platform/move_into_place.h"

#include <windows.h>

#include "base/system_error_win32.h"

namespace sfx {

std::string MoveIntoPlace(const std::string& from, const std::string& to) {
  // The ANSI call: the library's path conversion does not follow a double-byte code page.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return SystemErrorText(GetLastError());
}

}  // namespace sfx
