#include "engine/run_journal_win32.h"

#include <windows.h>

#include <vector>

#include "base/error.h"
#include "base/function_ref.h"
#include "base/path_text.h"
#include "base/utf8_text.h"
#include "base/wide_text_win32.h"
#include "engine/contained_target_win32.h"
#include "engine/file_actions_win32.h"
#include "engine/file_failure_win32.h"
#include "engine/new_file_beside_win32.h"
#include "engine/target_path_win32.h"

namespace sfx {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A journal names a few thousand files at most; one far beyond is none of ours.
constexpr uint64_t kLargestJournal = 64u << 20;

// Our names are ASCII (run_journal.h): each character is its own code unit.
std::wstring Wide(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

ContainedTarget JournalFile(const std::wstring& destination) {
  return ContainedTarget(destination, WithTrailingBackslash(destination) + Wide(kJournalName));
}

// The entry's target, found from the item's folder and name as the run found it, with its checks.
ContainedTarget TargetOf(const std::wstring& destination, const RunJournal& journal, const JournalEntry& entry) {
  const auto name = [&](const std::string& text) {
    return journal.SystemCodePageNames ? Widen(text, CP_ACP) : WideFromUtf8(text);
  };
  return ContainedTarget(destination, ResolveContainedTargetPath(destination, name(entry.Folder), name(entry.Name)));
}

// A file of ours named Name beside Target.
ContainedTarget Beside(const std::wstring& destination, const ContainedTarget& target, const std::string& name) {
  return ContainedTarget(destination, std::wstring(FolderOfPath(target.Path())) + Wide(name));
}

// File opened to be moved or removed; nothing when it is missing.
std::optional<OpenedFile> OpenToMove(const ContainedTarget& file) {
  DWORD error = 0;
  std::optional<OpenedFile> opened = file.Open(DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, error);
  if (!opened) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    ThrowFileFailure("Cannot move file", file.Path(), file.LongPath(), error, DELETE);
  }
  if (opened->IsFolder()) ThrowFileRefusal("Cannot move file", file.Path(), kFolderInTheWay);
  return opened;
}

// Moves File to Name beside it; over what is there only when Replace is true.
void Move(const ContainedTarget& file, const OpenedFile& opened, const std::wstring& name, bool replace) {
  DWORD error = 0;
  if (!file.MoveTo(opened.Handle.Get(), name, replace, error)) {
    ThrowFileFailure("Cannot move file", file.Path(), file.LongPath(), error, DELETE);
  }
}

// Removes File, opened to be moved; Named names it in a failure.
void RemoveOpened(const ContainedTarget& named, const OpenedFile& file) {
  FILE_DISPOSITION_INFO remove{TRUE};
  if (!SetFileInformationByHandle(file.Handle.Get(), FileDispositionInfo, &remove, sizeof(remove))) {
    ThrowFileFailure("Cannot delete file", named.Path(), named.LongPath(), GetLastError(), DELETE);
  }
}

// Asks for nothing that a program holding the file could refuse.
bool Exists(const ContainedTarget& file) {
  DWORD error = 0;
  if (file.Open(FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, error)) return true;
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
  ThrowFileFailure("Cannot read file", file.Path(), file.LongPath(), error, FILE_READ_ATTRIBUTES);
}

}  // namespace

void PutRunJournal(const std::wstring& destination, const RunJournal& journal) {
  const ContainedTarget file = JournalFile(destination);
  const std::vector<uint8_t> bytes = WriteRunJournal(journal);
  NewFileBeside written(file, "Cannot create file", file.Path());
  DWORD done = 0;
  if (!WriteFile(written.Handle(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) ||
      done != bytes.size() || !FlushFileBuffers(written.Handle())) {
    ThrowFileFailure("Cannot create file", file.Path(), file.LongPath(), GetLastError(), 0);
  }
  MoveIntoPlace(file, written);
}

std::optional<RunJournal> FindRunJournal(const std::wstring& destination) {
  const ContainedTarget file = JournalFile(destination);
  DWORD error = 0;
  std::optional<OpenedFile> opened = file.Open(GENERIC_READ | SYNCHRONIZE, FILE_SHARE_READ, error);
  if (!opened) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    ThrowFileFailure("Cannot read file", file.Path(), file.LongPath(), error, GENERIC_READ);
  }
  if (opened->IsFolder() || opened->Size() > kLargestJournal) return ReadRunJournal({});
  std::vector<uint8_t> bytes(static_cast<std::size_t>(opened->Size()));
  DWORD read = 0;
  if (!bytes.empty() && (!ReadFile(opened->Handle.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                         read != bytes.size())) {
    ThrowFileFailure("Cannot read file", file.Path(), file.LongPath(), GetLastError(), GENERIC_READ);
  }
  return ReadRunJournal(bytes);
}

void RemoveRunJournal(const std::wstring& destination) { DeleteTarget(JournalFile(destination)); }

std::vector<std::optional<OpenedFile>> CommitRunJournal(const RunJournal& journal, const std::vector<CommitFiles>& files,
                                                        FunctionRef<void()> moved) {
  std::vector<std::optional<OpenedFile>> moved_aside(journal.Entries.size());
  for (std::size_t i = 0; i < journal.Entries.size(); ++i) {
    const JournalEntry& entry = journal.Entries[i];
    const ContainedTarget& target = *files[i].Target;
    if (!entry.OldName.empty()) {
      std::optional<OpenedFile>& old = moved_aside[i];
      old = OpenToMove(target);
      if (!old) ThrowFileFailure("Cannot move file", target.Path(), target.LongPath(), ERROR_FILE_NOT_FOUND, 0);
      Move(target, *old, Wide(entry.OldName), false);
      if (moved) moved();
    }
    if (NewFileBeside* file = files[i].File) {
      DWORD error = 0;
      // Nothing may stand at the target's name now: what does was put there since.
      if (!target.MoveTo(file->Handle(), target.Name(), false, error)) {
        ThrowFileFailure("Cannot replace file", target.Path(), target.LongPath(), error, DELETE);
      }
      file->Keep();
      if (moved) moved();
    }
  }
  return moved_aside;
}

void FinishCommit(const RunJournal& journal, const std::vector<CommitFiles>& files,
                  const std::vector<std::optional<OpenedFile>>& old) {
  for (std::size_t i = 0; i < journal.Entries.size(); ++i) {
    if (!old[i]) continue;
    const ContainedTarget& target = *files[i].Target;
    if (journal.Backup == 1) {
      Move(target, *old[i], target.Name() + L".bak", true);
    } else {
      RemoveOpened(target, *old[i]);
    }
  }
}

namespace {

// A change is in place when its target went aside (where one stood) and its new file came in;
// a deletion, when its target went aside. A target that no longer passes its checks (a link put
// at its name since) is not: the old version, which the run checked, goes back.
bool InPlace(const std::wstring& destination, const RunJournal& journal, const JournalEntry& entry) {
  try {
    const ContainedTarget target = TargetOf(destination, journal, entry);
    const bool new_in = entry.NewName.empty() ? !Exists(target)
                                              : !Exists(Beside(destination, target, entry.NewName)) && Exists(target);
    return new_in && (entry.OldName.empty() || Exists(Beside(destination, target, entry.OldName)));
  } catch (const Error&) {
    return false;
  }
}

// False when what stands at Target's name leads outside the destination.
bool PassesItsChecks(const ContainedTarget& target) {
  try {
    DWORD error = 0;
    target.Open(FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, error);
    return true;
  } catch (const Error&) {
    return false;
  }
}

// Puts Entry's target back to its old version: its new file goes (or, where no file stood, what
// came in), and the file moved aside comes back.
void PutBack(const std::wstring& destination, const RunJournal& journal, const JournalEntry& entry) {
  const ContainedTarget target = TargetOf(destination, journal, entry);
  const bool had_old = !entry.OldName.empty();
  if (!entry.NewName.empty()) {
    const ContainedTarget fresh = Beside(destination, target, entry.NewName);
    if (Exists(fresh)) {
      DeleteTarget(fresh);
    } else if (!had_old && PassesItsChecks(target)) {
      // The new file came in where no file stood (or never came, and nothing is there). Where
      // one stood, the old file moving back below replaces it. A link put at the name since, or
      // a file that someone else has put there, is not ours to remove.
      const std::optional<OpenedFile> came_in = OpenToMove(target);
      if (came_in && came_in->Identity() == FileIdentity{entry.NewVolume, entry.NewIndex}) {
        RemoveOpened(target, *came_in);
      }
    }
  }
  if (had_old) {
    const ContainedTarget old = Beside(destination, target, entry.OldName);
    if (std::optional<OpenedFile> file = OpenToMove(old)) Move(old, *file, target.Name(), true);
  }
}

}  // namespace

Settled SettleRunJournal(const std::wstring& destination, const RunJournal& journal) {
  bool in_place = journal.Committed == 1;
  if (!in_place) {
    in_place = true;
    for (const JournalEntry& entry : journal.Entries) {
      if (!InPlace(destination, journal, entry)) {
        in_place = false;
        break;
      }
    }
  }
  if (in_place) {
    for (const JournalEntry& entry : journal.Entries) {
      if (entry.OldName.empty()) continue;
      const ContainedTarget target = TargetOf(destination, journal, entry);
      const ContainedTarget old = Beside(destination, target, entry.OldName);
      std::optional<OpenedFile> file = OpenToMove(old);
      if (!file) continue;  // done before
      if (journal.Backup == 1) {
        Move(old, *file, target.Name() + L".bak", true);
      } else {
        RemoveOpened(old, *file);
      }
    }
    return Settled::NewVersion;
  }
  // Back to the old version, the last change first. An entry that cannot be put back (a link
  // put at its target's name since) does not keep the others from going back; its failure is
  // raised at the end.
  std::optional<Error> first_failure;
  for (auto entry = journal.Entries.rbegin(); entry != journal.Entries.rend(); ++entry) {
    try {
      PutBack(destination, journal, *entry);
    } catch (const Error& failure) {
      if (!first_failure) first_failure = failure;
    }
  }
  if (first_failure) throw *first_failure;
  return Settled::OldVersion;
}

}  // namespace sfx
