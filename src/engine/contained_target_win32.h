#pragma once
// Where an update item's target leads, decided on open handles rather than on its text. The
// installer may run elevated in a folder that others can write to: anyone there can turn a
// folder into a junction or a name into a link between our check and our write. So the
// destination and every folder on the way down to the target are opened and held while the
// item's action runs; each one below the destination must be a plain folder (no junction or
// symbolic link) whose final path lies below the destination's own, and so must the target.
// The actions then act through the handles that were checked.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_handle_win32.h"

namespace sfx {

// A file by its identity on its volume: the same file whatever name reaches it (case, a
// trailing dot, a short name, another hard link).
struct FileIdentity {
  uint32_t Volume = 0;
  uint64_t Index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A target opened and checked: it leads below the destination and is no link.
struct OpenedFile {
  UniqueHandle Handle;
  BY_HANDLE_FILE_INFORMATION Info{};

  bool IsFolder() const { return (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
  bool IsReadOnly() const { return (Info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0; }
  uint64_t Size() const { return (uint64_t{Info.nFileSizeHigh} << 32) | Info.nFileSizeLow; }
  FileIdentity Identity() const {
    return {Info.dwVolumeSerialNumber, (uint64_t{Info.nFileIndexHigh} << 32) | Info.nFileIndexLow};
  }
};

class ContainedTarget {
 public:
  // Target is the resolved path that the text rules have placed below Destination. Opens
  // Destination and each existing folder on the way; refuses with "Target is outside the
  // destination folder: <Target>" when one of them is a link or leads elsewhere.
  ContainedTarget(const std::wstring& destination, const std::wstring& target);

  const std::wstring& Path() const { return target_; }
  // The target names a folder (the destination itself for an empty name), never a file.
  bool NamesAFolder() const { return name_.empty(); }
  // Every folder on the way exists.
  bool FolderExists() const { return missing_.empty(); }

  // Creates the missing folders on the way, each checked as an existing one is. Raises
  // "Cannot create folder "<full path>". <reason>".
  void CreateFolders();

  // Opens the target itself without following a link at its name, and checks where it leads.
  // A file that a filter of the system keeps in another form (compressed, deduplicated, a cloud
  // placeholder) is opened through the filter, and must be the file that was checked.
  // Nothing, with the system's code in Error, when it cannot be opened.
  std::optional<OpenedFile> Open(DWORD access, DWORD share, DWORD& error) const;

  // For a call that takes only a name: opens the target once more, right before the call, and
  // refuses it unless it still leads where it should. A missing target passes: the call reports it.
  void CheckAgain() const;

  // A new file of ours beside the target, created with CREATE_NEW under a name nobody else
  // chose, open for writing and deletion. Nothing, with the system's code in Error, when none
  // can be made.
  // Path, when given, receives the new file's path.
  std::optional<OpenedFile> CreateBeside(DWORD& error, std::wstring* path = nullptr) const;

  // Moves File (opened with DELETE access) to the target's name followed by Suffix, replacing
  // a file there; false with the system's code in Error when the system refuses.
  bool MoveOver(HANDLE file, const std::wstring& suffix, DWORD& error) const;

  // Moves File (opened with DELETE access) to Name in the target's folder; over a file of that
  // name only when Replace is true. False with the system's code in Error when refused.
  bool MoveTo(HANDLE file, const std::wstring& name, bool replace, DWORD& error) const;

  // A name of our own making for a file beside a target: "sfx", the process id and a counter
  // in hex, then Extension. This process never gives out the same name twice.
  static std::wstring FreshName(std::wstring_view extension);

  // The target's own name; empty when it names a folder.
  const std::wstring& Name() const { return name_; }

  // The target's name followed by Suffix, as a path the wide calls take at any length.
  std::wstring LongPath(const std::wstring& suffix = {}) const;

  // Raises the refusal for this target.
  [[noreturn]] void Refuse() const;

 private:
  // Refuses a link or a place outside; false when a file stands where the folder should be.
  bool CheckFolder(HANDLE folder, const std::wstring& path) const;
  // Refuses a link or a place outside; Info receives what the system says of File.
  void Check(HANDLE file, const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) const;
  // What the system says of a file or folder checked below the destination, which lies on the
  // destination's volume (file_information_win32.h).
  void ReadInformation(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) const;
  // The handle's final path lies below the destination's (or, where the system gives no final
  // path, its place on the same volume).
  bool LeadsBelow(HANDLE handle) const;

  std::wstring target_;
  std::wstring destination_final_;  // the destination's final path, without a trailing backslash
  std::wstring destination_on_volume_;  // its path from its volume's root
  uint32_t destination_volume_ = 0;
  std::wstring folder_;             // the target's folder, full path, with a trailing backslash
  std::wstring name_;               // the target's own name; empty when it names a folder
  std::vector<std::wstring> missing_;  // folders on the way that do not exist, full paths in order
  std::vector<UniqueHandle> folders_;  // held open so that none can be swapped while the item runs
};

}  // namespace sfx
