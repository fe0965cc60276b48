#include "engine/contained_target_win32.h"

#include <cstring>
#include <vector>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "base/text.h"
#include "engine/file_information_win32.h"
#include "engine/folder_containment_win32.h"
#include "engine/full_path_win32.h"
#include "engine/target_path.h"

namespace sfx {
namespace {

// Folders are opened to list them, so that the system counts our handle when someone asks to
// rename or delete one: without FILE_SHARE_DELETE, none of them can be moved away and replaced
// by a junction while the item runs. Handles that ask only for attributes are not counted.
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kNoFollow = FILE_FLAG_OPEN_REPARSE_POINT;
// Names of our own beside a target: "sfx", the process id and a counter, ".tmp".
constexpr int kTemporaryTries = 1000;

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

std::wstring Long(const std::wstring& full) { return PrefixedPath(full, L"\\\\?\\"); }

// Where a handle leads within its volume, from the volume's root; empty when the system cannot
// say. Wine's final path fails beyond MAX_PATH, where this still answers.
std::wstring NameOnVolume(HANDLE handle) {
  std::vector<uint8_t> buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(wchar_t));
  if (!GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(), static_cast<DWORD>(buffer.size()))) return {};
  const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
  return std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
}

uint32_t VolumeOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  return GetFileInformationByHandle(handle, &info) ? info.dwVolumeSerialNumber : 0;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() &&
         CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
             CSTR_EQUAL;
}

// Below Base: a separator right after it and a name after that.
bool StrictlyBelow(std::wstring_view path, std::wstring_view base) {
  return path.size() > base.size() + 1 && path[base.size()] == L'\\' && SameText(path.substr(0, base.size()), base);
}

std::wstring WithoutTrailingBackslash(std::wstring path) {
  while (path.size() > 1 && path.back() == L'\\') path.pop_back();
  return path;
}

// Only a name surrogate sends its name somewhere else: a symbolic link, a junction, or a tag of
// that kind we do not know. The other reparse points are the file itself, kept in another form
// by a filter of the system (compressed, deduplicated, a cloud placeholder).
bool IsNameSurrogate(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof(tag))) return true;
  return IsReparseTagNameSurrogate(tag.ReparseTag);
}

bool IsLink(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info, const std::wstring& path) {
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return IsNameSurrogate(handle);
  // Wine shows a Unix symbolic link's reparse attribute to a call by name only.
  DWORD attributes = GetFileAttributesW(Long(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::wstring Hex(DWORD value) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  do {
    text.insert(text.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return text;
}

DWORD g_temporary_counter = 0;

}  // namespace

ContainedTarget::ContainedTarget(const std::wstring& destination, const std::wstring& target) : target_(target) {
  std::optional<std::wstring> full_destination = SystemFullPath(destination);
  std::optional<std::wstring> full_target = SystemFullPath(target);
  if (!full_destination || !full_target) Refuse();
  const std::wstring base = WithoutTrailingBackslash(*full_destination);
  if (!SameText(WithoutTrailingBackslash(*full_target), base) && !StrictlyBelow(*full_target, base)) Refuse();

  // The destination itself may be a link the user chose: where it leads is the destination. A
  // drive's root keeps its backslash ("\\?\C:" alone would be the volume).
  const std::wstring root_path = base.size() == 2 && base[1] == L':' ? base + L"\\" : base;
  UniqueHandle root(CreateFileW(Long(root_path).c_str(), kFolderAccess, kFolderShare, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!root) {
    DWORD code = GetLastError();
    throw Error("Cannot open folder \"" + FullPathForMessages(destination) + "\". " + SystemErrorText(code), code);
  }
  destination_final_ = WithoutTrailingBackslash(FinalPath(root.Get()));
  destination_on_volume_ = NameOnVolume(root.Get());
  // A volume's root is "\": nothing is left of it before the separator of a name below.
  while (!destination_on_volume_.empty() && destination_on_volume_.back() == L'\\') destination_on_volume_.pop_back();
  destination_volume_ = VolumeOf(root.Get());
  if (destination_final_.empty() && destination_volume_ == 0) ThrowLastSystemError();
  folders_.push_back(std::move(root));

  // The names below the destination, split on the separators of the system's own full path.
  std::vector<std::wstring> names;
  std::wstring_view rest = std::wstring_view(*full_target).substr(std::min(full_target->size(), base.size() + 1));
  for (;;) {
    std::size_t end = rest.find(L'\\');
    names.emplace_back(rest.substr(0, end));
    if (end == std::wstring_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  name_ = names.back();
  names.pop_back();

  std::wstring path = base + L"\\";
  for (const std::wstring& name : names) {
    path += name;
    if (!missing_.empty()) {
      missing_.push_back(path);
    } else {
      UniqueHandle folder(CreateFileW(Long(path).c_str(), kFolderAccess, kFolderShare, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | kNoFollow, nullptr));
      if (!folder) {
        DWORD code = GetLastError();
        if (!IsMissing(code)) {
          throw Error("Cannot open folder \"" + PathForMessages(path) + "\". " + SystemErrorText(code), code);
        }
        missing_.push_back(path);
      } else if (!CheckFolder(folder.Get(), path)) {
        missing_.push_back(path);  // a file where a folder should be: nothing below it exists
      } else {
        folders_.push_back(std::move(folder));
      }
    }
    path += L"\\";
  }
  folder_ = path;
}

bool ContainedTarget::CheckFolder(HANDLE folder, const std::wstring& path) const {
  BY_HANDLE_FILE_INFORMATION info{};
  ReadInformation(folder, info);
  if (IsLink(folder, info, path)) Refuse();
  if (!LeadsBelow(folder)) Refuse();
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ContainedTarget::LeadsBelow(HANDLE handle) const {
  const std::wstring final_path = destination_final_.empty() ? std::wstring() : FinalPath(handle);
  if (!final_path.empty()) return StrictlyBelow(final_path, destination_final_);
  const std::wstring on_volume = NameOnVolume(handle);
  return !on_volume.empty() && destination_volume_ != 0 && VolumeOf(handle) == destination_volume_ &&
         StrictlyBelow(on_volume, destination_on_volume_);
}

void ContainedTarget::Check(HANDLE file, const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) const {
  ReadInformation(file, info);
  if (IsLink(file, info, path)) Refuse();
  if (!LeadsBelow(file)) Refuse();
}

void ContainedTarget::ReadInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) const {
  if (!FileInformationOnVolume(file, destination_volume_, info)) ThrowLastSystemError();
}

void ContainedTarget::CreateFolders() {
  for (const std::wstring& path : missing_) {
    if (!CreateDirectoryW(Long(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      DWORD code = GetLastError();
      throw Error("Cannot create folder \"" + PathForMessages(path) + "\". " + SystemErrorText(code), code);
    }
    UniqueHandle folder(CreateFileW(Long(path).c_str(), kFolderAccess, kFolderShare, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | kNoFollow, nullptr));
    if (!folder) ThrowLastSystemError();
    if (!CheckFolder(folder.Get(), path)) {
      throw Error("Cannot create folder \"" + PathForMessages(path) + "\". A file of that name is in the way");
    }
    folders_.push_back(std::move(folder));
  }
  missing_.clear();
}

std::optional<OpenedFile> ContainedTarget::Open(DWORD access, DWORD share, DWORD& error) const {
  if (name_.empty()) {
    error = ERROR_FILE_NOT_FOUND;
    return std::nullopt;
  }
  if (!missing_.empty()) {
    error = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  const std::wstring path = folder_ + name_;
  OpenedFile opened;
  opened.Handle = UniqueHandle(
      CreateFileW(Long(path).c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | kNoFollow, nullptr));
  if (!opened.Handle) {
    error = GetLastError();
    return std::nullopt;
  }
  Check(opened.Handle.Get(), path, opened.Info);
  if ((opened.Info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // Opened as itself, a file that a filter keeps in another form reads as that form. Opened
    // anew through the filter, it must be the very file that was checked.
    const FileIdentity checked = opened.Identity();
    opened.Handle = UniqueHandle(
        CreateFileW(Long(path).c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!opened.Handle) {
      error = GetLastError();
      return std::nullopt;
    }
    Check(opened.Handle.Get(), path, opened.Info);
    if (opened.Identity() != checked) Refuse();
  }
  error = 0;
  return opened;
}

void ContainedTarget::CheckAgain() const {
  DWORD error = 0;
  Open(FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, error);
}

std::optional<OpenedFile> ContainedTarget::CreateBeside(DWORD& error, std::wstring* created_path) const {
  if (!missing_.empty()) {
    error = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
    const std::wstring path = folder_ + FreshName(L".tmp");
    OpenedFile created;
    // CREATE_NEW never opens what is there, a planted link included.
    created.Handle = UniqueHandle(CreateFileW(Long(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!created.Handle) {
      error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return std::nullopt;
    }
    if (!FileInformationOnVolume(created.Handle.Get(), destination_volume_, created.Info) ||
        !LeadsBelow(created.Handle.Get())) {
      FILE_DISPOSITION_INFO remove{TRUE};
      SetFileInformationByHandle(created.Handle.Get(), FileDispositionInfo, &remove, sizeof(remove));
      Refuse();
    }
    if (created_path != nullptr) *created_path = path;
    error = 0;
    return created;
  }
  error = ERROR_FILE_EXISTS;
  return std::nullopt;
}

std::wstring ContainedTarget::FreshName(std::wstring_view extension) {
  return L"sfx" + Hex(GetCurrentProcessId()) + L"-" + Hex(++g_temporary_counter) + std::wstring(extension);
}

bool ContainedTarget::MoveOver(HANDLE file, const std::wstring& suffix, DWORD& error) const {
  return MoveTo(file, name_ + suffix, true, error);
}

bool ContainedTarget::MoveTo(HANDLE file, const std::wstring& name, bool replace, DWORD& error) const {
  // The system's own form of the name: the call takes it as it stands, on Windows and on Wine.
  const std::wstring to = PrefixedPath(folder_ + name, L"\\??\\");
  std::vector<uint8_t> buffer(sizeof(FILE_RENAME_INFO) + (to.size() + 1) * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = replace ? TRUE : FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, to.c_str(), (to.size() + 1) * sizeof(wchar_t));
  if (SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
    error = 0;
    return true;
  }
  error = GetLastError();
  return false;
}

std::wstring ContainedTarget::LongPath(const std::wstring& suffix) const { return Long(folder_ + name_ + suffix); }

void ContainedTarget::Refuse() const { RefuseOutsideDestination(target_); }

}  // namespace sfx
