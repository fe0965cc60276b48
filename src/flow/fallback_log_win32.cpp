#include "flow/fallback_log_win32.h"

#include <windows.h>

#include <exception>
#include <string>

#include "base/path_text.h"
#include "base/program_folder_win32.h"

namespace sfx {
namespace {

// The user's temporary folder, ending with a backslash; empty when the system cannot say.
std::wstring TemporaryFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return {};
  return std::wstring(buffer, length);
}

}  // namespace

std::optional<RunLogFile> OpenFallbackLog() {
  const std::wstring own = ModuleFileName();
  const std::wstring name = WithExtension(own.substr(FolderOfPath(own).size()), L".log");
  std::optional<RunLogFile> log;
  for (const std::wstring& folder : {ProgramFolder(), TemporaryFolder()}) {
    if (folder.empty()) continue;
    try {
      // Made as the log of /LOG is: an installer's folder is often one that others can write.
      log.emplace(WithTrailingBackslash(folder) + name);
      break;
    } catch (const std::exception&) {
    }
  }
  return log;
}

}  // namespace sfx
