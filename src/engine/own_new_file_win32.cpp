/*
 * Creates a file that must be new at its name, removing anything already standing there only when
 * it is a plain name of a file. CreateOwnFile tries CREATE_NEW. On ERROR_FILE_EXISTS it opens the
 * existing entry without following a reparse point. It refuses the entry when it is a reparse
 * point or when its final path is not the expected one. Otherwise it marks the entry for deletion
 * and tries again. Every failure carries the path and the system code.
 */
#include "engine/own_new_file_win32.h"

#include "base/error.h"
#include "base/system_error_win32.h"
#include "base/utf8_text.h"
#include "engine/full_path_win32.h"

namespace sfx {
namespace {

// A name planted again each time the old one is removed ends the tries.
constexpr int kTries = 3;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// True when File, opened by Full, is found there by its final path: the final path of its
// folder and its own name.
bool LeadsToItsName(HANDLE file, const std::wstring& full) {
  const std::size_t name_start = full.find_last_of(L'\\') + 1;
  // FILE_FLAG_BACKUP_SEMANTICS is needed for CreateFileW to open a folder at all.
  const UniqueHandle folder(CreateFileW(PrefixedPath(full.substr(0, name_start), L"\\\\?\\").c_str(),
                                        FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return false;
  std::wstring expected = FinalPath(folder.Get());
  if (expected.empty()) return false;
  // The final path of a root folder already ends in a backslash, while that of any other folder
  // does not.
  if (expected.back() != L'\\') expected += L'\\';
  expected += full.substr(name_start);
  const std::wstring found = FinalPath(file);
  // TRUE makes the ordinal comparison ignore case, so a difference only in letter case still
  // counts as the same name.
  return CompareStringOrdinal(found.data(), static_cast<int>(found.size()), expected.data(),
                              static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

UniqueHandle CreateOwnFile(const std::wstring& path, DWORD access, DWORD share, DWORD flags, std::string_view what) {
  const auto refuse = [&](DWORD code, std::string_view reason) {
    throw Error(std::string(what) + " \"" + Utf8(path) + "\". " + std::string(reason), code);
  };
  const auto fail = [&](DWORD code) { refuse(code, SystemErrorText(code)); };
  const std::wstring full = FullPathName(path);
  const std::wstring name = PrefixedPath(full, L"\\\\?\\");
  for (int attempt = 0;; ++attempt) {
    // The caller's Flags are added to FILE_ATTRIBUTE_NORMAL. CREATE_NEW fails rather than open
    // anything already at the name.
    UniqueHandle file(CreateFileW(name.c_str(), access, share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, nullptr));
    if (file) return file;
    const DWORD code = GetLastError();
    // There are at most four creates, attempts 0 to 3, with up to three removals between them. Any
    // error other than the file existing fails at once.
    if (code != ERROR_FILE_EXISTS || attempt == kTries) fail(code);
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than what it leads to, so the checks
    // below see the entry at the name.
    const UniqueHandle old(CreateFileW(name.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!old) fail(GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(old.Get(), &info)) fail(GetLastError());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !LeadsToItsName(old.Get(), full)) {
      refuse(0, "It is a link to another file");
    }
    FILE_DISPOSITION_INFO remove{TRUE};
    // The entry is deleted once old is closed at the end of this pass, before the next CREATE_NEW.
    if (!SetFileInformationByHandle(old.Get(), FileDispositionInfo, &remove, sizeof(remove))) fail(GetLastError());
  }
}

}  // namespace sfx
