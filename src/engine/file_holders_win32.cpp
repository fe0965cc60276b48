#include "engine/file_holders_win32.h"

#include <windows.h>
#include <restartmanager.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/system_library_win32.h"
#include "base/utf8_text.h"
#include "engine/folder_containment_win32.h"

namespace sfx {
namespace {

// Loaded when asked for, from the system folder only: the library costs every start nothing,
// and a system without it only names no program.
class RestartManager {
 public:
  RestartManager()
      : library_(L"rstrtmgr.dll"),
        start_(library_.Function<decltype(&RmStartSession)>("RmStartSession")),
        register_(library_.Function<decltype(&RmRegisterResources)>("RmRegisterResources")),
        list_(library_.Function<decltype(&RmGetList)>("RmGetList")),
        end_(library_.Function<decltype(&RmEndSession)>("RmEndSession")) {}

  std::vector<RM_PROCESS_INFO> Holders(const std::wstring& path) const {
    std::vector<RM_PROCESS_INFO> holders;
    if (start_ == nullptr || register_ == nullptr || list_ == nullptr || end_ == nullptr) return holders;
    DWORD session = 0;
    WCHAR key[CCH_RM_SESSION_KEY + 1] = {};
    if (start_(&session, 0, key) != ERROR_SUCCESS) return holders;
    const SessionEnd ends{end_, session};
    LPCWSTR files[] = {path.c_str()};
    if (register_(session, 1, files, 0, nullptr, 0, nullptr) == ERROR_SUCCESS) {
      // The list can grow between asking for its length and reading it: ask again then.
      for (int attempt = 0; attempt < 3; ++attempt) {
        UINT needed = 0;
        auto count = static_cast<UINT>(holders.size());
        DWORD reasons = 0;
        const DWORD result = list_(session, &needed, &count, holders.data(), &reasons);
        if (result == ERROR_SUCCESS) {
          holders.resize(count);
          break;
        }
        holders.clear();
        if (result != ERROR_MORE_DATA) break;
        holders.resize(needed);
      }
    }
    return holders;
  }

 private:
  // Ends a session however the listing ends.
  struct SessionEnd {
    SessionEnd(decltype(&RmEndSession) end_session, DWORD started) : end(end_session), session(started) {}
    ~SessionEnd() { end(session); }
    decltype(&RmEndSession) end;
    DWORD session;
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;
  };

  SystemLibrary library_;
  decltype(&RmStartSession) start_;
  decltype(&RmRegisterResources) register_;
  decltype(&RmGetList) list_;
  decltype(&RmEndSession) end_;
};

}  // namespace

std::string ProgramsHolding(const std::wstring& path) {
  std::string names;
  const std::optional<std::wstring> full = SystemFullPath(path);
  if (!full) return names;
  std::vector<std::string> named;  // a program with several processes is named once
  for (const RM_PROCESS_INFO& holder : RestartManager().Holders(*full)) {
    std::string name = Utf8(holder.strAppName);
    if (name.empty() || std::find(named.begin(), named.end(), name) != named.end()) continue;
    if (!names.empty()) names += ", ";
    names += name;
    named.push_back(std::move(name));
  }
  return names;
}

}  // namespace sfx
