#include "engine/file_actions_win32.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/error.h"
#include "base/function_ref.h"
#include "base/path_text.h"
#include "base/system_error_win32.h"
#include "base/text.h"
#include "engine/file_failure_win32.h"
#include "engine/full_path_win32.h"
#include "engine/in_place_change_win32.h"
#include "engine/new_file_beside_win32.h"

namespace sfx {
namespace {

constexpr const wchar_t* kBackupSuffix = L".bak";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// WriteFile takes a DWORD count: larger data goes in pieces.
constexpr std::size_t kMaxWrite = std::size_t{1} << 30;
constexpr DWORD kCopyPiece = 1u << 20;

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// The new content goes to a file of ours first, so the target's own attributes say nothing of
// why it could not be made.
constexpr const char* kCannotCreate = "Cannot create file";
[[noreturn]] void CannotCreate(const std::wstring& target, DWORD code) {
  throw Error(FileFailureText(kCannotCreate, target, code), code);
}

// Every byte written; false with the system's code in Error otherwise.
bool WriteAll(HANDLE file, std::span<const uint8_t> data, DWORD& error) {
  while (!data.empty()) {
    DWORD piece = static_cast<DWORD>(data.size() < kMaxWrite ? data.size() : kMaxWrite);
    DWORD written = 0;
    if (!WriteFile(file, data.data(), piece, &written, nullptr)) {
      error = GetLastError();
      return false;
    }
    if (written == 0) {
      error = ERROR_WRITE_FAULT;
      return false;
    }
    data = data.subspan(written);
  }
  return true;
}

}  // namespace

void CopyContent(HANDLE from, HANDLE to, const char* what, const std::wstring& path) {
  const LARGE_INTEGER start{};
  if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN) || !SetFilePointerEx(to, start, nullptr, FILE_BEGIN)) {
    ThrowFileFailure(what, path, {}, GetLastError(), 0);
  }
  std::vector<uint8_t> buffer(kCopyPiece);
  DWORD error = 0;
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(from, buffer.data(), kCopyPiece, &read, nullptr)) ThrowFileFailure(what, path, {}, GetLastError(), 0);
    if (read == 0) break;
    if (!WriteAll(to, std::span(buffer.data(), read), error)) ThrowFileFailure(what, path, {}, error, 0);
  }
  if (!SetEndOfFile(to) || !FlushFileBuffers(to)) ThrowFileFailure(what, path, {}, GetLastError(), 0);
}

namespace {

bool IsShortcut(std::wstring_view target) {
  if (target.size() < 4) return false;
  const std::wstring_view extension = target.substr(target.size() - 4);
  const auto same = [&](std::wstring_view wanted) {
    return CompareStringOrdinal(extension.data(), 4, wanted.data(), 4, TRUE) == CSTR_EQUAL;
  };
  return same(L".lnk") || same(L".url");
}

// The shell may use COM, on a thread initialised apartment-threaded.
class ComApartment {
 public:
  ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (initialised_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool initialised_;
};

}  // namespace

bool FileIdentities::contains(const FileIdentity& file) const {
  return std::find(files_.begin(), files_.end(), file) != files_.end();
}

void FileIdentities::insert(const FileIdentity& file) {
  if (!contains(file)) files_.push_back(file);
}

void FileIdentities::erase(const FileIdentity& file) { std::erase(files_, file); }

bool BackupCopy(const ContainedTarget& target, FileIdentities& done) {
  const std::wstring& path = target.Path();
  const std::wstring backup = path + kBackupSuffix;
  DWORD error = 0;
  std::optional<OpenedFile> source = target.Open(GENERIC_READ | SYNCHRONIZE, FILE_SHARE_READ, error);
  if (!source) {
    if (IsMissing(error)) return false;  // nothing to keep
    // Going on without the copy would change a file the user asked to keep.
    ThrowFileFailure("Cannot read file", path, target.LongPath(), error, GENERIC_READ);
  }
  if (source->IsFolder() || done.contains(source->Identity())) return false;
  // Another name of the file may lie anywhere, outside the destination too: its content must
  // not reach a copy that those who can read the destination can read.
  if (source->Info.nNumberOfLinks > 1) ThrowFileRefusal("Cannot read file", path, kOtherNames);

  const DWORD in_the_way = GetFileAttributesW(target.LongPath(kBackupSuffix).c_str());
  if (in_the_way != INVALID_FILE_ATTRIBUTES) {
    if ((in_the_way & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      ThrowFileRefusal("Cannot write the backup copy", backup, kFolderInTheWay);
    }
    if ((in_the_way & FILE_ATTRIBUTE_READONLY) != 0) {
      ThrowFileRefusal("Cannot write the backup copy", backup, kReadOnly);
    }
  }

  NewFileBeside copy(target, kCannotCreate, backup);
  std::vector<uint8_t> buffer(kCopyPiece);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(source->Handle.Get(), buffer.data(), kCopyPiece, &read, nullptr)) {
      ThrowFileFailure("Cannot read file", path, target.LongPath(), GetLastError(), GENERIC_READ);
    }
    if (read == 0) break;
    if (!WriteAll(copy.Handle(), std::span(buffer.data(), read), error)) {
      ThrowFileFailure("Cannot write the backup copy", backup, target.LongPath(kBackupSuffix), error, DELETE);
    }
  }
  FILETIME created{}, accessed{}, written{};
  if (GetFileTime(source->Handle.Get(), &created, &accessed, &written)) {
    SetFileTime(copy.Handle(), &created, &accessed, &written);
  }
  // On disk before the item changes the file: the copy is then all that is left of it.
  if (!FlushFileBuffers(copy.Handle())) {
    ThrowFileFailure("Cannot write the backup copy", backup, target.LongPath(kBackupSuffix), GetLastError(),
                     DELETE);
  }
  if (!target.MoveOver(copy.Handle(), kBackupSuffix, error)) {
    ThrowFileFailure("Cannot write the backup copy", backup, target.LongPath(kBackupSuffix), error, DELETE);
  }
  copy.Keep();
  done.insert(source->Identity());
  return true;
}

void RestoreFromBackup(const ContainedTarget& target) {
  const std::wstring& path = target.Path();
  // The copy that BackupCopy moved into place a moment ago, opened without following a link.
  UniqueHandle backup(CreateFileW(target.LongPath(kBackupSuffix).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  const std::wstring backup_path = path + kBackupSuffix;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!backup || !GetFileInformationByHandle(backup.Get(), &info)) {
    ThrowFileFailure("Cannot read file", backup_path, target.LongPath(kBackupSuffix), GetLastError(), GENERIC_READ);
  }
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      info.nNumberOfLinks > 1) {
    ThrowFileRefusal("Cannot read file", backup_path, "It is no longer the backup copy");
  }
  // Checked as every change in place is: a name swapped for a link since the patch must not
  // lead the restore to a file elsewhere.
  const OpenedFile file = OpenForChangeInPlace(target, GENERIC_WRITE | SYNCHRONIZE, FILE_SHARE_READ);
  CopyContent(backup.Get(), file.Handle.Get(), "Cannot write file", path);
}

std::unique_ptr<NewFileBeside> WriteBeside(ContainedTarget& target,
                                           FunctionRef<void(ContentSink)> write) {
  const std::wstring& path = target.Path();
  if (!target.FolderExists()) target.CreateFolders();
  DWORD error = 0;
  if (std::optional<OpenedFile> existing = target.Open(FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, error)) {
    if (existing->IsFolder()) ThrowFileRefusal("Cannot replace file", path, kFolderInTheWay);
    if (existing->IsReadOnly()) ThrowFileRefusal("Cannot replace file", path, kReadOnly);
  } else if (!IsMissing(error)) {
    ThrowFileFailure("Cannot replace file", path, target.LongPath(), error, DELETE);
  }
  auto replacement = std::make_unique<NewFileBeside>(target, kCannotCreate, path);
  write([&](std::span<const uint8_t> piece) {
    if (!WriteAll(replacement->Handle(), piece, error)) CannotCreate(path, error);
  });
  if (!FlushFileBuffers(replacement->Handle())) CannotCreate(path, GetLastError());
  return replacement;
}

FileIdentity MoveIntoPlace(const ContainedTarget& target, NewFileBeside& file) {
  DWORD error = 0;
  if (!target.MoveOver(file.Handle(), {}, error)) {
    ThrowFileFailure("Cannot replace file", target.Path(), target.LongPath(), error, DELETE);
  }
  file.Keep();
  return file.Identity();
}

FileIdentity ReplaceWithContent(ContainedTarget& target, FunctionRef<void(ContentSink)> write) {
  const std::unique_ptr<NewFileBeside> replacement = WriteBeside(target, write);
  return MoveIntoPlace(target, *replacement);
}

FileIdentity ReplaceWithData(ContainedTarget& target, std::span<const uint8_t> data) {
  return ReplaceWithContent(target, [&](const ContentSink& sink) { sink(data); });
}

void DeleteTarget(const ContainedTarget& target) {
  if (target.NamesAFolder() || !target.FolderExists()) return;  // the wanted state holds
  const std::wstring& path = target.Path();
  DWORD error = 0;
  std::optional<OpenedFile> file = target.Open(DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, error);
  if (!file) {
    if (IsMissing(error)) return;
    ThrowFileFailure("Cannot delete file", path, target.LongPath(), error, DELETE);
  }
  if (file->IsFolder()) ThrowFileRefusal("Cannot delete file", path, kFolderInTheWay);
  if (file->IsReadOnly()) ThrowFileRefusal("Cannot delete file", path, kReadOnly);
  FILE_DISPOSITION_INFO remove{TRUE};
  if (!SetFileInformationByHandle(file->Handle.Get(), FileDispositionInfo, &remove, sizeof(remove))) {
    ThrowFileFailure("Cannot delete file", path, target.LongPath(), GetLastError(), DELETE);
  }
}

void OpenWithShell(const ContainedTarget& target, const FileIdentities& written) {
  const std::wstring& path = target.Path();
  DWORD error = 0;
  // Held, sharing reading only, until the shell has started what it starts: what was checked
  // here can be neither changed nor swapped for something else under the name meanwhile.
  std::optional<OpenedFile> file = target.Open(FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ, error);
  if (!file) ThrowFileFailure("Cannot open file", path, target.LongPath(), error, FILE_READ_ATTRIBUTES);
  if (file->IsFolder()) ThrowFileRefusal("Cannot open file", path, kFolderInTheWay);
  // A shortcut in the destination can start anything, elevated as we are.
  if (IsShortcut(path) && !written.contains(file->Identity())) {
    ThrowFileRefusal("Cannot open file", path, "A shortcut is opened only when this update has written it");
  }
  const std::wstring folder(FolderOfPath(path));
  ComApartment com;
  SHELLEXECUTEINFOW open{};
  open.cbSize = sizeof(open);
  // The run reports a failure itself: no box of the shell's may stop it. The call returns only
  // once the shell has started what it starts, as this thread may end soon after.
  open.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  open.lpVerb = L"open";
  open.lpFile = path.c_str();
  open.lpDirectory = folder.c_str();
  open.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&open)) {
    error = GetLastError();
    throw Error(FileFailureText("Cannot open file", path, error), error);
  }
}

}  // namespace sfx
