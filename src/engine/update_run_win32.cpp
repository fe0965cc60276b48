#include "engine/update_run_win32.h"

#include <windows.h>

#include <optional>
#include <string>

#include "base/colours.h"
#include "base/cp1251.h"
#include "base/error.h"
#include "base/language.h"
#include "base/lead_bytes_win32.h"
#include "base/path_text.h"
#include "base/text.h"
#include "codec/item_refusal.h"
#include "engine/byte_patch_win32.h"
#include "engine/contained_target_win32.h"
#include "engine/content_checks_win32.h"
#include "engine/file_actions_win32.h"
#include "engine/rebuild_item_win32.h"
#include "engine/replace_item_win32.h"
#include "engine/resource_patch_win32.h"
#include "engine/target_path_win32.h"
#include "package/item_data.h"

namespace sfx {
namespace {

// A failure that is not ours nor the library's has no text of its own.
constexpr const char* kUnknownFailure = "Unknown failure";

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

class UpdateRun {
 public:
  UpdateRun(const TUpdateFile& update, RunDisplay& display) : update_(update), display_(display) {}

  std::size_t Run() {
    const auto count = static_cast<int64_t>(update_.Items.size());
    display_.LogLine(Pick("Обновляемых файлов: "_cp1251, "Update file count: ") + Number(count), White);
    display_.LogLine({}, White);
    display_.PaintPageNow();
    display_.RefreshPage();

    int64_t not_updated = 0;
    for (std::size_t i = 0; i < update_.Items.size(); ++i) {
      if (!Item(update_.Items[i], static_cast<int32_t>(i))) ++not_updated;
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
  // True when the item ended "OK".
  bool Item(const TFileItem& item, int32_t index) {
    display_.LogText(Pick("Обновление ["_cp1251, "Updating ["), White);
    display_.LogText(MixedText::System(Trim(item.OriginName)), Lilac);
    display_.LogText(MixedText::Ui("]  ...  "), White);
    display_.SetProgress(index);
    display_.RefreshPage();

    std::string target;
    std::optional<ContainedTarget> contained;
    if (auto refused = FailureOf([&] {
          target = ResolveContainedTargetPath(update_.DefaultDir, item.Path, item.OriginName);
          contained.emplace(update_.DefaultDir, target);
        })) {
      return Skip(*refused);
    }
    // The target is looked at through a handle of its own; what the checks find decides.
    std::optional<OpenedFile> found;
    if (auto failure = FailureOf([&] { found = Look(*contained); })) return Skip(*failure);
    const bool is_file = found && !found->IsFolder();
    const uint64_t found_size = is_file ? found->Size() : 0;
    if (!is_file && (!DoesNotCheckExistence(item.Action) || item.CheckSize == 1 || contained->NamesAFolder())) {
      display_.LogLine(Pick("не найден в "_cp1251, "not found in ") +
                           MixedText::System(FolderOfPath(target, SystemLeadBytes())),
                       Red);
      return false;
    }
    found.reset();
    // Before the size check: a target that a former run already updated has the new size.
    TargetVersion version = TargetVersion::Expected;
    if (auto failure = FailureOf([&] { version = VersionOfTarget(item, *contained); })) return Skip(*failure);
    if (version == TargetVersion::Current) {
      // Untouched: a rerun after a partial run, or on a product already current, is no failure.
      display_.LogLine(Pick("уже обновлён"_cp1251, "already up to date"), White);
      return true;
    }
    if (item.CheckSize == 1) {
      // All 64 bits: a file 4 GiB longer than the package expects is not the expected one.
      const auto actual = static_cast<int64_t>(found_size);
      if (actual != int64_t{item.Size}) {
        display_.LogLine(Pick("не верный размер файла "_cp1251, "wrong file size ") + Number(actual) +
                             Pick(" надо "_cp1251, " need ") + Number(item.Size),
                         Red);
        return false;
      }
    }
    if (version == TargetVersion::Other) {
      display_.LogLine(MixedText::Ui(OtherVersionText()), Red);
      return false;
    }
    // A backup puts a failed change back only when it holds the state right before it.
    bool backed_up = false;
    if (update_.Backup == 1) {
      // Only the first item on a file copies it: a later one would overwrite the original's
      // backup with a half-updated state.
      if (auto failure = FailureOf([&] { backed_up = BackupCopy(*contained, backed_up_); })) return Skip(*failure);
    }
    if (auto failure = FailureOf([&] { Apply(*contained, item, backed_up); })) {
      if (failure->Cause == FailureCause::ChangedInPart) {
        display_.LogLine(Pick("изменён не полностью: "_cp1251, " changed in part: ") +
                             MixedText::System(failure->Message),
                         Red);
        return false;
      }
      return Skip(*failure);
    }
    display_.LogLine(MixedText::Ui("OK"), White);
    return true;
  }

  static std::optional<OpenedFile> Look(const ContainedTarget& target) {
    DWORD error = 0;
    return target.Open(FILE_READ_ATTRIBUTES | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       error);
  }

  // A patch's data is decoded first when it is stored compressed; the item's content checks
  // guard the change.
  void Apply(ContainedTarget& target, const TFileItem& item, bool backed_up) {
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
        Wrote(RebuildFromItem(target, item));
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
      // Closing the program helps; running as administrator would not.
      display_.LogLine(Pick("Файл занят другой программой: закройте её и запустите обновление снова."_cp1251,
                            "The file is in use by another program: close that program and start the update again."),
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
  RunDisplay& display_;
  FileIdentities backed_up_;
  FileIdentities written_;  // files that this run wrote: shortcuts among them may be opened
  bool hinted_elevation_ = false;
};

}  // namespace

std::size_t RunUpdate(const TUpdateFile& update, RunDisplay& display) { return UpdateRun(update, display).Run(); }

}  // namespace sfx
