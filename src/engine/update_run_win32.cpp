#include "engine/update_run_win32.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/colours.h"
#include "base/cp1251.h"
#include "base/error.h"
#include "base/function_ref.h"
#include "base/language.h"
#include "base/path_text.h"
#include "base/text.h"
#include "base/utf8_text.h"
#include "codec/item_refusal.h"
#include "engine/byte_patch_win32.h"
#include "engine/contained_target_win32.h"
#include "engine/content_checks_win32.h"
#include "engine/content_hash_win32.h"
#include "engine/destination_lock_win32.h"
#include "engine/file_actions_win32.h"
#include "engine/file_failure_win32.h"
#include "engine/file_holders_win32.h"
#include "engine/full_path_win32.h"
#include "engine/leftovers_win32.h"
#include "engine/new_file_beside_win32.h"
#include "engine/package_names_win32.h"
#include "engine/patched_copy_win32.h"
#include "engine/rebuild_item_win32.h"
#include "engine/replace_item_win32.h"
#include "engine/resource_patch_win32.h"
#include "engine/run_journal_win32.h"
#include "package/item_data.h"

namespace sfx {
namespace {

// A failure that is not ours nor the library's has no text of its own.
constexpr const char* kUnknownFailure = "Unknown failure";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Only for what the log says: a target's own open, which takes no folder, decides the rest.
bool IsFolder(const ContainedTarget& target) {
  const DWORD attributes = GetFileAttributesW(target.LongPath().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

MixedText Pick(std::string_view russian, std::string_view english) {
  return MixedText::Ui(PickText(russian, english));
}
MixedText Number(int64_t value) { return MixedText::Ui(IntToStr(value)); }

bool DoesNotCheckExistence(int32_t action) {
  return action == ActionReplaceFile || action == ActionDeleteFile || action == ActionRunFile;
}

struct ItemFailure {
  std::string Message;
  uint32_t SystemCode = 0;
  FailureCause Cause = FailureCause::Unknown;
  bool OwnText = false;  // the installer's own text, in the interface's code page
};

// How a failing item step failed; every failure is caught here, so an item can never end the
// run.
template <typename Step>
std::optional<ItemFailure> FailureOf(Step&& step) {
  try {
    step();
    return std::nullopt;
  } catch (const ItemRefusal& refusal) {
    return ItemFailure{.Message = refusal.Text(), .OwnText = true};
  } catch (const Error& failure) {
    return ItemFailure{failure.Message(), failure.SystemCode(), failure.Cause()};
  } catch (const std::exception& failure) {
    return ItemFailure{MessageOf(failure)};
  } catch (...) {
    return ItemFailure{kUnknownFailure};
  }
}

// Log texts of the all-or-nothing run.
MixedText PreparingText() { return Pick("Подготовка ["_cp1251, "Preparing ["); }
MixedText ReadyText() { return Pick("готов"_cp1251, "ready"); }
MixedText NothingChangedText() {
  return Pick("Обновление не установлено: ни один файл не изменён."_cp1251,
              "The update was not installed: no file has been changed.");
}

// An item's result, made ready beside its target in an all-or-nothing run.
struct PreparedItem {
  const TFileItem* Item = nullptr;
  std::optional<ContainedTarget> Target;
  std::unique_ptr<NewFileBeside> File;  // the new content; none for a deletion or an open
  bool TargetExists = false;
  bool Deletes = false;
};

class UpdateRun {
 public:
  UpdateRun(const TUpdateFile& update, const std::wstring& destination, RunDisplay& display,
            FunctionRef<void()> moved)
      : update_(update), destination_(destination), display_(display), moved_(moved) {}

  std::size_t Run() {
    const auto count = static_cast<int64_t>(update_.Items.size());
    display_.LogLine(Pick("Обновляемых файлов: "_cp1251, "Update file count: ") + Number(count), White);
    display_.LogLine({}, White);
    display_.PaintPageNow();
    display_.RefreshPage();
    if (IsFolder(destination_)) {  // else the items say what is missing
      lock_.emplace(destination_);
      // Before anything else: a run that was cut short here leaves its journal, and nothing may
      // be changed until every file of it is at one version again.
      SettleInterruptedRun();
      RemoveLeftovers();
    }
    if (update_.AllOrNothing == 1) return AllOrNothing();

    int64_t not_updated = 0;
    for (std::size_t i = 0; i < update_.Items.size(); ++i) {
      if (!Retried([&] { return Item(update_.Items[i], static_cast<int32_t>(i)); })) ++not_updated;
      blocks_.Passed(i);
    }

    display_.LogLine({}, White);
    if (not_updated == 0) {
      display_.LogLine(Pick("Файлы успешно обновлены !"_cp1251, "Update installed successfully !"), White);
    } else {
      // Saying "successfully" after a failed item would be a lie the user acts on.
      display_.LogLine(Pick("Обновление завершено с ошибками: не обновлено "_cp1251, "Update finished with errors: ") +
                           Number(not_updated) + Pick(" из "_cp1251, " of ") + Number(count) +
                           Pick(" файлов !"_cp1251, " files not updated !"),
                       Red);
    }
    display_.SetProgress(0);
    display_.RefreshPage();
    return static_cast<std::size_t>(not_updated);
  }

 private:
  enum class Verdict { Go, Done, Failed };

  // Step (an item) again for as long as it fails on a file in use and the user, asked, wants
  // to try again (Skip asks). True when it ended well.
  template <typename Step>
  bool Retried(Step&& step) {
    for (;;) {
      retry_ = false;
      if (step()) return true;
      if (!retry_) return false;
    }
  }

  void Heading(const MixedText& start, const TFileItem& item, int32_t index) {
    display_.LogText(start, White);
    display_.LogText(MixedText::System(Utf8(PackageName(update_, Trim(item.OriginName)))), Lilac);
    display_.LogText(MixedText::Ui("]  ...  "), White);
    display_.SetProgress(index);
    display_.RefreshPage();
  }

  // True when the item ended "OK" (or already up to date).
  bool Item(const TFileItem& item, int32_t index) {
    Heading(Pick("Обновление ["_cp1251, "Updating ["), item, index);
    std::optional<ContainedTarget> contained;
    bool exists = false;
    if (const Verdict verdict = Check(item, contained, exists); verdict != Verdict::Go) return verdict == Verdict::Done;
    // A backup puts a failed change back only when it holds the state right before it.
    bool backed_up = false;
    if (update_.Backup == 1) {
      // Only the first item on a file copies it: a later one would overwrite the original's
      // backup with a half-updated state.
      if (auto failure = FailureOf([&] { backed_up = BackupCopy(*contained, backed_up_); })) return Skip(*failure);
    }
    if (auto failure = FailureOf([&] { Apply(*contained, item, static_cast<std::size_t>(index), backed_up); })) {
      if (failure->Cause == FailureCause::ChangedInPart) {
        display_.LogLine(Pick("изменён не полностью: "_cp1251, " changed in part: ") +
                             MixedText::System(failure->Message),
                         Red);
        return false;
      }
      Skip(*failure);
      // Tried again, the item is the first on its file once more, and copies it again.
      if (retry_ && backed_up) FailureOf([&] { ForgetBackup(*contained); });
      return false;
    }
    display_.LogLine(MixedText::Ui("OK"), White);
    return true;
  }

  // What every item passes before its action, in both kinds of run: the target resolved and
  // held (Contained), found where the action needs it (Exists: a file stands there), of the
  // size and the version the item was made for. Done: the target already is the item's result
  // (logged). Failed: logged.
  Verdict Check(const TFileItem& item, std::optional<ContainedTarget>& contained, bool& exists) {
    std::wstring& target = target_path_;
    target.clear();
    if (auto refused = FailureOf([&] {
          target = ItemTargetPath(update_, destination_, item);
          contained.emplace(destination_, target);
        })) {
      Skip(*refused);
      return Verdict::Failed;
    }
    // The target is looked at through a handle of its own; what the checks find decides.
    std::optional<OpenedFile> found;
    if (auto failure = FailureOf([&] { found = Look(*contained); })) {
      Skip(*failure);
      return Verdict::Failed;
    }
    exists = found && !found->IsFolder();
    const uint64_t found_size = exists ? found->Size() : 0;
    if (!exists && !contained->NamesAFolder() && !DoesNotCheckExistence(item.Action) && IsFolder(*contained)) {
      // Not "not found": the user would look for a missing file and find a folder of that name.
      Skip(ItemFailure{.Message = FileFailureText("Cannot open file", target, 0, kFolderInTheWay)});
      return Verdict::Failed;
    }
    if (!exists && (!DoesNotCheckExistence(item.Action) || item.CheckSize == 1 || contained->NamesAFolder())) {
      display_.LogLine(Pick("не найден в "_cp1251, "not found in ") +
                           MixedText::System(Utf8(FolderOfPath(target))),
                       Red);
      return Verdict::Failed;
    }
    found.reset();
    // Before the size check: a target that a former run already updated has the new size.
    TargetVersion version = TargetVersion::Expected;
    std::optional<Sha256Digest> found_hash;
    if (auto failure = FailureOf([&] { version = VersionOfTarget(item, *contained, &found_hash); })) {
      Skip(*failure);
      return Verdict::Failed;
    }
    if (version == TargetVersion::Current) {
      // Untouched: a rerun after a partial run, or on a product already current, is no failure.
      display_.LogLine(Pick("уже обновлён"_cp1251, "already up to date"), White);
      return Verdict::Done;
    }
    if (item.CheckSize == 1) {
      // All 64 bits: a file 4 GiB longer than the package expects is not the expected one.
      const auto actual = static_cast<int64_t>(found_size);
      if (actual != int64_t{item.Size}) {
        display_.LogLine(Pick("не верный размер файла "_cp1251, "wrong file size ") + Number(actual) +
                             Pick(" надо "_cp1251, " need ") + Number(item.Size),
                         Red);
        return Verdict::Failed;
      }
    }
    if (version == TargetVersion::Other) {
      display_.LogLine(
          MixedText::Ui(found_hash ? OtherVersionText(*found_hash, item.SourceHash) : OtherVersionText()), Red);
      return Verdict::Failed;
    }
    return Verdict::Go;
  }

  void SettleInterruptedRun() {
    std::optional<RunJournal> journal = FindRunJournal(destination_);
    if (!journal) return;
    const Settled settled = SettleRunJournal(destination_, *journal);
    RemoveRunJournal(destination_);
    display_.LogLine(settled == Settled::NewVersion
                         ? Pick("Прерванное обновление завершено: все его файлы новой версии."_cp1251,
                                "An update that was cut short has been completed: all its files are at the new version.")
                         : Pick("Прерванное обновление отменено: все его файлы прежней версии."_cp1251,
                                "An update that was cut short has been undone: all its files are at the old version."),
                     White);
    display_.LogLine({}, White);
  }

  // In the folders of the items, the files of ours that a run ended by force left behind.
  void RemoveLeftovers() {
    std::vector<std::wstring> folders;
    for (const TFileItem& item : update_.Items) {
      try {
        folders.emplace_back(FolderOfPath(ItemTargetPath(update_, destination_, item)));
      } catch (const Error&) {
        // The item says so itself when its turn comes.
      }
    }
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::wstring& folder : folders) {
      sfx::RemoveLeftovers(destination_, folder, [&](const std::wstring& path) {
        display_.LogLine(Pick("Удалён файл, оставленный прерванным обновлением: "_cp1251,
                              "Removed a file left by an update that was cut short: ") +
                             MixedText::System(Utf8(path)),
                         White);
      });
    }
  }

  // Every item's result is made beside its target and checked first; only when all are ready
  // do the files change, all together, under a journal that the next run settles if this one
  // is cut short. Returns kRunChangedNothing when no file changed.
  std::size_t AllOrNothing() {
    std::vector<PreparedItem> prepared;
    bool ready = true;
    for (std::size_t i = 0; i < update_.Items.size(); ++i) {
      if (!Retried([&] { return Prepare(update_.Items[i], static_cast<int32_t>(i), prepared); })) ready = false;
      blocks_.Passed(i);
    }
    display_.LogLine({}, White);
    std::optional<ItemFailure> failure;
    if (ready) {
      display_.LogText(Pick("Все файлы готовы и проверены, замена ...  "_cp1251,
                            "Every file is ready and checked; changing them all ...  "),
                       White);
      display_.RefreshPage();
      failure = FailureOf([&] { Commit(prepared); });
      if (failure) {
        display_.LogLine((failure->OwnText ? MixedText::Ui(failure->Message) : MixedText::System(failure->Message)), Red);
      } else {
        display_.LogLine(MixedText::Ui("OK"), White);
      }
    }
    display_.LogLine({}, White);
    const bool changed = ready && !failure;
    if (journal_left_) {
      display_.LogLine(Pick("Обновление не удалось ни завершить, ни отменить: при следующем запуске программа "
                            "обновления вернёт все его файлы к одной версии."_cp1251,
                            "The update could be neither completed nor undone: the next start of the installer "
                            "puts all its files back to one version."),
                       Red);
      display_.SetProgress(0);
      display_.RefreshPage();
      return update_.Items.size();
    }
    if (changed) {
      display_.LogLine(Pick("Файлы успешно обновлены !"_cp1251, "Update installed successfully !"), White);
      for (const PreparedItem& item : prepared) {
        if (item.Item->Action != ActionRunFile) continue;
        if (auto opened = FailureOf([&] { OpenWithShell(*item.Target, written_); })) {
          display_.LogLine(MixedText::System(opened->Message), Red);
        }
      }
    } else {
      display_.LogLine(NothingChangedText(), Red);
    }
    display_.SetProgress(0);
    display_.RefreshPage();
    return changed ? 0 : kRunChangedNothing;
  }

  // True when the item is ready (or has nothing to do).
  bool Prepare(const TFileItem& item, int32_t index, std::vector<PreparedItem>& prepared) {
    Heading(PreparingText(), item, index);
    PreparedItem ready{.Item = &item};
    if (const Verdict verdict = Check(item, ready.Target, ready.TargetExists); verdict != Verdict::Go) {
      return verdict == Verdict::Done;
    }
    if (auto failure = FailureOf([&] { MakeReady(ready); })) return Skip(*failure);
    display_.LogLine(ReadyText(), White);
    if (ready.File || ready.Deletes || item.Action == ActionRunFile) prepared.push_back(std::move(ready));
    return true;
  }

  void MakeReady(PreparedItem& ready) {
    const TFileItem& item = *ready.Item;
    ContainedTarget& target = *ready.Target;
    const bool changes = item.Action == ActionResourcePatch || item.Action == ActionBytePatch ||
                         item.Action == ActionReplaceFile || item.Action == ActionRebuildFile ||
                         (item.Action == ActionDeleteFile && ready.TargetExists);
    std::optional<FileIdentity> changed;
    if (changes && ready.TargetExists) {
      // One change to a file per run: the next item would have to start from a result not yet
      // in place.
      DWORD error = 0;
      std::optional<OpenedFile> file = target.Open(DELETE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, error);
      if (!file) ThrowFileFailure("Cannot replace file", target.Path(), target.LongPath(), error, DELETE);
      changed = file->Identity();
      if (changed_.contains(*changed)) {
        ThrowFileRefusal("Cannot replace file", target.Path(), "An earlier item changes the same file");
      }
      if (file->IsReadOnly()) ThrowFileRefusal("Cannot replace file", target.Path(), kReadOnly);
    }
    switch (item.Action) {
      case ActionResourcePatch:
        ready.File = ResourcePatchedCopy(target, PlainItem(item).Item());
        CheckNewFile(item, *ready.File);
        break;
      case ActionBytePatch:
        ready.File = BytePatchedCopy(target, PlainItem(item).Item());
        CheckNewFile(item, *ready.File);
        break;
      case ActionReplaceFile:
        ready.File = ReplacementBeside(target, item);
        break;
      case ActionRebuildFile:
        ready.File = RebuildBeside(target, item, blocks_, static_cast<std::size_t>(&item - update_.Items.data()));
        break;
      case ActionDeleteFile:
        ready.Deletes = ready.TargetExists;
        break;
      case ActionRunFile:
        if (!ready.TargetExists) {
          ThrowFileFailure("Cannot open file", target.Path(), target.LongPath(), ERROR_FILE_NOT_FOUND, 0);
        }
        break;
      default:
        break;  // no action: the item only checks its target
    }
    // Only once the item is ready: one that fails and is tried again is no earlier item.
    if (changed) changed_.insert(*changed);
  }

  void Commit(std::vector<PreparedItem>& prepared) {
    RunJournal journal{.Backup = update_.Backup == 1 ? uint8_t{1} : uint8_t{0}};
    std::vector<CommitFiles> files;
    for (PreparedItem& item : prepared) {
      if (!item.File && !item.Deletes) continue;
      JournalEntry entry{.Folder = Utf8(PackageName(update_, item.Item->Path)),
                         .Name = Utf8(PackageName(update_, item.Item->OriginName))};
      if (item.File) {
        entry.NewName = Narrow(NameOf(item.File->Path()));
        entry.NewIndex = item.File->Identity().Index;
        entry.NewVolume = item.File->Identity().Volume;
      }
      if (item.TargetExists) entry.OldName = Narrow(ContainedTarget::FreshName(L".old"));
      journal.Entries.push_back(std::move(entry));
      files.push_back({.Target = &*item.Target, .File = item.File.get()});
    }
    const std::wstring& destination = destination_;
    PutRunJournal(destination, journal);
    std::vector<std::optional<OpenedFile>> old;
    try {
      old = CommitRunJournal(journal, files, moved_);
    } catch (...) {
      // Let go of the new files not moved, which removes them; then every file goes back. What
      // cannot go back now stays in the journal, which the next run settles first.
      for (PreparedItem& item : prepared) item.File.reset();
      try {
        SettleRunJournal(destination, journal);
        RemoveRunJournal(destination);
      } catch (const Error&) {
        journal_left_ = true;
      }
      throw;
    }
    for (PreparedItem& item : prepared) {
      if (item.File) written_.insert(item.File->Identity());
    }
    // From here on only the old files are left to go: a cut from now on completes the update.
    journal.Committed = 1;
    PutRunJournal(destination, journal);
    try {
      FinishCommit(journal, files, old);
    } catch (...) {
      // By name, from the journal, what the handles could not do.
      old.clear();
      SettleRunJournal(destination, journal);
    }
    RemoveRunJournal(destination);
  }

  // A patched copy must be the promised result before it may take the target's place.
  static void CheckNewFile(const TFileItem& item, NewFileBeside& file) {
    if (item.ResultHash.empty()) return;
    LARGE_INTEGER start{};
    SetFilePointerEx(file.Handle(), start, nullptr, FILE_BEGIN);
    if (!SameDigest(Sha256OfOpenFile(file.Handle()), item.ResultHash)) {
      throw ItemRefusal("изменённый файл не той версии, что ожидалась"_cp1251,
                        "The changed file is not the expected version");
    }
  }

  static std::wstring NameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }
  // Our own names are ASCII.
  static std::string Narrow(const std::wstring& ascii) {
    std::string text;
    for (wchar_t c : ascii) text += static_cast<char>(c);
    return text;
  }

  static std::optional<OpenedFile> Look(const ContainedTarget& target) {
    DWORD error = 0;
    return target.Open(FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       error);
  }

  // A patch's data is decoded first when it is stored compressed; the item's content checks
  // guard the change.
  void Apply(ContainedTarget& target, const TFileItem& item, std::size_t index, bool backed_up) {
    switch (item.Action) {
      case ActionResourcePatch:
        Wrote(ApplyResourcePatch(target, PlainItem(item).Item()));
        CheckChangedFile(item, target, backed_up);
        break;
      case ActionBytePatch:
        ApplyBytePatch(target, PlainItem(item).Item());
        CheckChangedFile(item, target, backed_up);
        break;
      case ActionReplaceFile:
        Wrote(ReplaceFromItem(target, item));
        break;
      case ActionRebuildFile:
        Wrote(RebuildFromItem(target, item, blocks_, index));
        break;
      case ActionDeleteFile:
        DeleteTarget(target);
        break;
      case ActionRunFile:
        OpenWithShell(target, written_);
        break;
      default:
        break;  // no action: the item only checks its target
    }
  }

  void ForgetBackup(const ContainedTarget& target) {
    DWORD error = 0;
    if (std::optional<OpenedFile> file = target.Open(FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll, error)) {
      backed_up_.erase(file->Identity());
    }
  }

  void Wrote(const FileIdentity& written) {
    written_.insert(written);
    // The new file needs no copy of its own: the one made before it holds the original.
    backed_up_.insert(written);
  }

  bool Skip(const ItemFailure& failure) {
    MixedText line = Pick("пропущен из-за ошибки: "_cp1251, " has been skipped, error: ") +
                     (failure.OwnText ? MixedText::Ui(failure.Message) : MixedText::System(failure.Message));
    if (failure.Cause == FailureCause::Undone) line += Pick(". Файл не изменён"_cp1251, ". The file is unchanged");
    display_.LogLine(line, Red);
    if (failure.Cause == FailureCause::FileInUse) {
      // Closing the program helps; running as administrator would not. Which program it is,
      // the system may tell.
      const std::string holders = target_path_.empty() ? std::string() : ProgramsHolding(target_path_);
      const MixedText holder = holders.empty() ? Pick("другой программой"_cp1251, "another program")
                                               : Pick("программой "_cp1251, "") + MixedText::System(holders);
      if (!target_path_.empty() &&
          display_.AskToRetry(Pick("Файл \""_cp1251, "The file \"") + MixedText::System(FullPathForMessages(target_path_)) +
                              Pick("\" занят "_cp1251, "\" is in use by ") + holder +
                              Pick(".\r\nЗакройте её и нажмите «Повтор»."_cp1251,
                                   ".\r\nClose that program, then click Retry."))) {
        retry_ = true;
        return false;
      }
      display_.LogLine(Pick("Файл занят "_cp1251, "The file is in use by ") + holder +
                           Pick(": закройте её и запустите обновление снова."_cp1251,
                                ": close that program and start the update again."),
                       Red);
    } else if (failure.SystemCode == ERROR_ACCESS_DENIED && !hinted_elevation_) {
      // A product under Program Files cannot be changed by a standard user: say once what helps.
      hinted_elevation_ = true;
      display_.LogLine(Pick("Возможно, обновление нужно запустить от имени администратора: щёлкните по нему правой "
                            "кнопкой мыши и выберите «Запуск от имени администратора»."_cp1251,
                            "The update may need to be started as administrator: right-click it and choose "
                            "\"Run as administrator\"."),
                       Red);
    }
    return false;
  }

  const TUpdateFile& update_;
  const std::wstring destination_;
  RunDisplay& display_;
  const FunctionRef<void()> moved_;
  std::optional<DestinationLock> lock_;
  SolidBlocks blocks_{update_, destination_};
  FileIdentities backed_up_;
  FileIdentities written_;  // files that this run wrote: shortcuts among them may be opened
  FileIdentities changed_;  // targets that an all-or-nothing run changes
  bool hinted_elevation_ = false;
  std::wstring target_path_;  // the current item's target, once resolved
  bool retry_ = false;       // the user asked to try the current item again
  bool journal_left_ = false;  // a failed commit could not be undone: the journal stays
};

}  // namespace

std::size_t RunUpdate(const TUpdateFile& update, const std::wstring& destination, RunDisplay& display,
                      FunctionRef<void()> moved) {
  return UpdateRun(update, destination, display, moved).Run();
}

}  // namespace sfx
