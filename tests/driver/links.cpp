/*
 * Makes and removes symbolic links for tests, both on Windows and under Wine. Wine is recognised
 * by ntdll exporting wine_get_version. Under Wine, each Windows path is turned into the host's
 * path with kernel32's wine_get_unix_file_name, and the host's ln or rm is run through drive Z:.
 * The exit code of such a host program tells nothing, so success is judged by polling the file
 * system afterwards.
 */
#include "driver/links.h"

#include <windows.h>

#include <vector>

#include "driver/driver.h"

namespace sfx::test {
namespace {

using UnixFileName = char*(CDECL*)(const wchar_t*);

// Converts from the ANSI code page in two passes: the first asks for the length including the
// terminating null, the second fills the string. The resize then drops that null.
std::wstring Wide(const std::string& text) {
  int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

// The host's path of a Windows path under Wine; empty when there is none.
std::string UnixPath(const std::string& path) {
  // Looked up at run time, since only Wine exports it; elsewhere the lookup gives null and the
  // result is empty.
  auto to_unix = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) return {};
  char* unix_path = to_unix(Wide(path).c_str());
  if (unix_path == nullptr) return {};
  std::string result = unix_path;
  // The host path is copied, then freed from the process heap.
  HeapFree(GetProcessHeap(), 0, unix_path);
  return result;
}

// Quoting keeps a path with spaces as one argument to the host program.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Starts a host program under Wine (given by its path on drive Z:) and waits for Wine's part of
// it; the exit code Wine reports for it says nothing, so callers look at what it did.
std::string StartHostProgram(const std::string& command) {
  std::vector<char> line(command.begin(), command.end());
  line.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return "cannot start " + command + ": code " + std::to_string(GetLastError());
  }
  // Waits at most 30 seconds; a timeout is not reported, so callers check the result themselves.
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {};
}

}  // namespace

bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

std::string MakeSymbolicLink(const std::string& link, const std::string& target, bool folder) {
  if (!UnderWine()) {
    // ALLOW_UNPRIVILEGED_CREATE lets the call succeed without elevation where developer mode
    // allows it.
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE | (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    if (CreateSymbolicLinkA(link.c_str(), target.c_str(), flags)) return {};
    return "CreateSymbolicLinkA failed with code " + std::to_string(GetLastError()) +
           " (creating links needs the right or developer mode)";
  }
  const std::string unix_link = UnixPath(link);
  const std::string unix_target = UnixPath(target);
  if (unix_link.empty() || unix_target.empty()) return "Wine gives no host path for " + link + " or " + target;
  if (std::string why = StartHostProgram("Z:\\bin\\ln -s " + Quoted(unix_target) + " " + Quoted(unix_link));
      !why.empty()) {
    return why;
  }
  // Polls up to 100 times 50 ms, five seconds, until the link is visible through Windows calls.
  for (int i = 0; i < 100 && GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
  if (GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES) return "the host's ln made no link at " + link;
  return {};
}

void RemoveFolderTreeWithLinks(const std::string& folder) {
  const std::string unix_folder = UnderWine() ? UnixPath(folder) : std::string();
  // Off Wine, or when Wine gives no host path, the ordinary removal does the work.
  if (unix_folder.empty()) return RemoveFolderTree(folder);
  if (!StartHostProgram("Z:\\bin\\rm -rf " + Quoted(unix_folder)).empty()) return;
  // Waits up to 600 times 50 ms, 30 seconds, for the folder to vanish; it returns whether or not
  // it has.
  for (int i = 0; i < 600 && GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
}

}  // namespace sfx::test
