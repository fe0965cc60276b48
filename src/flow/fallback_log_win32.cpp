#include "flow/fallback_log_win32.h"

#include <windows.h>

#include <exception>
#include <string>

#include "base/lead_bytes_win32.h"
#include "base/path_text.h"
#include "base/program_folder_win32.h"
#include "flow/run_log_frame_win32.h"
#include "ui/display_text_win32.h"

namespace sfx {
namespace {

// The user's temporary folder, ending with a backslash; empty when the system code page cannot
// name it.
std::string TemporaryFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  if (length == 0 || length > MAX_PATH) return {};
  return NarrowExactly(std::wstring_view(buffer, length), CP_ACP).value_or("");
}

}  // namespace

std::optional<RunLogFile> OpenFallbackLog() {
  const std::string name = WithExtension(OwnFileName(), ".log");
  std::optional<RunLogFile> log;
  for (const std::string& folder : {ProgramFolder(), TemporaryFolder()}) {
    if (folder.empty()) continue;
    try {
      // Made as the log of /LOG is: an installer's folder is often one that others can write.
      log.emplace(WithTrailingBackslash(folder, SystemLeadBytes()) + name);
      break;
    } catch (const std::exception&) {
    }
  }
  return log;
}

}  // namespace sfx
