#include "engine/file_failure_win32.h"

#include "base/error.h"
#include "base/system_error_win32.h"
#include "base/unique_handle_win32.h"
#include "engine/full_path_win32.h"

namespace sfx {
namespace {

bool HeldByAnother(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION || code == ERROR_USER_MAPPED_FILE;
}

}  // namespace

void ThrowFileFailure(std::string_view what, const std::wstring& path, const std::wstring& long_path, DWORD code,
                      DWORD probe_access) {
  if (HeldByAnother(code)) throw Error(FileFailureText(what, path, code), code, FailureCause::FileInUse);
  if (code == ERROR_ACCESS_DENIED) {
    const DWORD attributes = GetFileAttributesW(long_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) ThrowFileRefusal(what, path, kFolderInTheWay);
      if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) ThrowFileRefusal(what, path, kReadOnly);
      // The system checks a file's rights before its sharing: refused again with every sharing
      // allowed, it is the rights; otherwise a program that has the file open stands in the way
      // (a running program, or one that shares the file but not its deletion).
      UniqueHandle probe(CreateFileW(long_path.c_str(), probe_access,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
      if (probe || GetLastError() != ERROR_ACCESS_DENIED) {
        throw Error(FileFailureText(what, path, code), code, FailureCause::FileInUse);
      }
    }
  }
  throw Error(FileFailureText(what, path, code), code);
}

std::string FileFailureText(std::string_view what, const std::wstring& path, uint32_t code, std::string_view fallback) {
  std::string text(what);
  text += " \"";
  text += FullPathForMessages(path);
  text += "\". ";
  if (code != 0) {
    text += SystemErrorText(code);
  } else {
    text += fallback;
  }
  return text;
}

void ThrowFileRefusal(std::string_view what, const std::wstring& path, std::string_view reason) {
  throw Error(FileFailureText(what, path, 0, reason));
}

}  // namespace sfx
