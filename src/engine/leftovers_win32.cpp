#include "engine/leftovers_win32.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "base/error.h"
#include "base/function_ref.h"
#include "engine/contained_target_win32.h"
#include "engine/full_path_win32.h"
#include "engine/run_journal.h"

namespace sfx {
namespace {

struct SearchClose {
  void operator()(HANDLE search) const { FindClose(search); }
};
using Search = std::unique_ptr<void, SearchClose>;

// The search for Pattern, its first find in Found; none when nothing matches.
Search StartSearch(const std::wstring& pattern, WIN32_FIND_DATAW& found) {
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  return Search(search == INVALID_HANDLE_VALUE ? nullptr : search);
}

}  // namespace

void RemoveLeftovers(const std::wstring& destination, const std::wstring& folder,
                     FunctionRef<void(const std::wstring&)> removed) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  {
    const Search search = StartSearch(PrefixedPath(FullPathName(folder), L"\\\\?\\") + L"sfx*", found);
    if (!search) return;
    do {
      // Our names are ASCII: any other is not one of ours.
      const std::wstring_view name(found.cFileName);
      if (std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; }) &&
          IsTemporaryName(std::string(name.begin(), name.end()))) {
        names.emplace_back(name);
      }
    } while (FindNextFileW(search.get(), &found));
  }
  for (const std::wstring& name : names) {
    try {
      const ContainedTarget file(destination, folder + name);
      DWORD error = 0;
      // Without sharing: a run that is still at work holds its files open, and the open fails.
      std::optional<OpenedFile> opened = file.Open(DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0, error);
      if (!opened || opened->IsFolder() || opened->Info.nNumberOfLinks != 1) continue;
      FILE_DISPOSITION_INFO remove{TRUE};
      if (SetFileInformationByHandle(opened->Handle.Get(), FileDispositionInfo, &remove, sizeof(remove))) {
        removed(folder + name);
      }
    } catch (const Error&) {
      // Not where it should be: not ours to remove.
    }
  }
}

}  // namespace sfx
