#include "engine/file_actions_win32.h"

#include <windows.h>
#include <shellapi.h>

#include <utility>

#include "base/error.h"
#include "base/lead_bytes_win32.h"
#include "base/path_text.h"
#include "base/system_error_win32.h"
#include "base/unique_handle_win32.h"
#include "engine/full_path_win32.h"

namespace sfx {
namespace {

constexpr const char* kBackupSuffix = ".bak";
constexpr const char* kTemporaryPrefix = "sfx";
// WriteFile takes a DWORD count: larger data goes in pieces.
constexpr std::size_t kMaxWrite = std::size_t{1} << 30;

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

std::string FolderOf(const std::string& target) { return std::string(FolderOfPath(target, SystemLeadBytes())); }

// Access denied to a name that a folder holds, or to a read-only file, is no matter of rights:
// what is in the way, said instead of the system's text; empty for any other failure.
std::string_view ObstacleAt(const std::string& path, DWORD code) {
  if (code != ERROR_ACCESS_DENIED) return {};
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "A folder of that name is in the way";
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return "The file is read-only";
  return {};
}

// "<What> "<full path>". <reason>". An obstacle carries no system code, so that nobody is told
// to run the update as administrator for it.
[[noreturn]] void CannotDo(std::string_view what, const std::string& path, DWORD code) {
  std::string message = std::string(what) + " \"" + FullPathName(path) + "\". ";
  if (std::string_view obstacle = ObstacleAt(path, code); !obstacle.empty()) throw Error(message + std::string(obstacle));
  throw Error(message + SystemErrorText(code), code);
}

// The new content goes to a file of ours first, so the target's own attributes say nothing of
// why it could not be made.
[[noreturn]] void CannotCreate(const std::string& target, DWORD code) {
  throw Error("Cannot create file \"" + FullPathName(target) + "\". " + SystemErrorText(code), code);
}

// A file of ours beside the target that is removed unless it has been moved into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    const std::string folder = FolderOf(target);
    // The system's complaint about a missing folder would be about a name of ours.
    if (GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES) CannotCreate(target, ERROR_PATH_NOT_FOUND);
    char name[MAX_PATH] = {};
    if (GetTempFileNameA(folder.c_str(), kTemporaryPrefix, 0, name) == 0) {
      CannotCreate(target, GetLastError());
    }
    path_ = name;
  }
  ~TemporaryFile() {
    if (!path_.empty()) DeleteFileA(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& Path() const { return path_; }
  void MoveOver(const std::string& target) {
    if (!MoveFileExA(path_.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      CannotDo("Cannot replace file", target, GetLastError());
    }
    path_.clear();
  }

 private:
  std::string path_;
};

void WritePiece(HANDLE file, std::span<const uint8_t> data, const std::string& target) {
  while (!data.empty()) {
    DWORD piece = static_cast<DWORD>(data.size() < kMaxWrite ? data.size() : kMaxWrite);
    DWORD written = 0;
    if (!WriteFile(file, data.data(), piece, &written, nullptr)) CannotCreate(target, GetLastError());
    if (written == 0) CannotCreate(target, ERROR_WRITE_FAULT);
    data = data.subspan(written);
  }
}

void WriteWhole(HANDLE file, std::span<const uint8_t> data, const std::string& target) {
  WritePiece(file, data, target);
  if (!FlushFileBuffers(file)) CannotCreate(target, GetLastError());
}

}  // namespace

bool IsExistingFile(const std::string& target) {
  DWORD attributes = GetFileAttributesA(target.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int32_t LowSizeOf(const std::string& target) {
  // Asked of the one name, never as a search pattern: a '?' or '*' in a target name matches
  // nothing else.
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExA(target.c_str(), GetFileExInfoStandard, &data)) return 0;
  return static_cast<int32_t>(data.nFileSizeLow);
}

void BackupCopy(const std::string& target) {
  if (GetFileAttributesA(target.c_str()) == INVALID_FILE_ATTRIBUTES) return;  // nothing to keep
  const std::string backup = target + kBackupSuffix;
  if (!CopyFileA(target.c_str(), backup.c_str(), FALSE)) {
    CannotDo("Cannot write the backup copy", backup, GetLastError());
  }
}

void ReplaceWithData(const std::string& target, std::span<const uint8_t> data) {
  TemporaryFile temporary(target);
  {
    UniqueHandle file(CreateFileA(temporary.Path().c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) CannotCreate(target, GetLastError());
    WriteWhole(file.Get(), data, target);
  }
  temporary.MoveOver(target);
}

void ReplaceWithContent(const std::string& target, const std::function<void(const ContentSink&)>& write) {
  TemporaryFile temporary(target);
  {
    UniqueHandle file(CreateFileA(temporary.Path().c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) CannotCreate(target, GetLastError());
    write([&](std::span<const uint8_t> piece) { WritePiece(file.Get(), piece, target); });
    WriteWhole(file.Get(), {}, target);  // flushed
  }
  temporary.MoveOver(target);
}

void DeleteTarget(const std::string& target) {
  if (DeleteFileA(target.c_str())) return;
  DWORD code = GetLastError();
  if (IsMissing(code)) return;  // the wanted state holds
  if (!ObstacleAt(target, code).empty()) CannotDo("Cannot delete file", target, code);
  ThrowSystemError(code);
}

void OpenWithShell(const std::string& target) {
  const std::string folder = FolderOf(target);
  SHELLEXECUTEINFOA open{};
  open.cbSize = sizeof(open);
  // The run reports a failure itself: no box of the shell's may stop it.
  open.fMask = SEE_MASK_FLAG_NO_UI;
  open.lpVerb = "open";
  open.lpFile = target.c_str();
  open.lpDirectory = folder.c_str();
  open.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&open)) CannotDo("Cannot open file", target, GetLastError());
}

}  // namespace sfx
