#include "engine/update_run_win32.h"

#include <windows.h>

#include <optional>
#include <string>
#include <unordered_set>

#include "base/colours.h"
#include "base/cp1251.h"
#include "base/error.h"
#include "base/language.h"
#include "base/lead_bytes_win32.h"
#include "base/path_text.h"
#include "base/text.h"
#include "engine/byte_patch_win32.h"
#include "engine/content_checks_win32.h"
#include "engine/file_actions_win32.h"
#include "engine/item_data.h"
#include "engine/item_refusal.h"
#include "engine/replace_item_win32.h"
#include "engine/resource_patch_win32.h"
#include "engine/target_path_win32.h"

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

// A patch's data is decoded first when it is stored compressed; the item's content checks
// guard the change. Backup is the copy this item made (empty when none).
void ApplyAction(const std::string& target, const TFileItem& item, const std::string& backup) {
  switch (item.Action) {
    case ActionResourcePatch:
      ApplyResourcePatch(target, PlainItem(item).Item());
      CheckChangedFile(item, target, backup);
      break;
    case ActionBytePatch:
      ApplyBytePatch(target, PlainItem(item).Item());
      CheckChangedFile(item, target, backup);
      break;
    case ActionReplaceFile:
      ReplaceFromItem(target, item);
      break;
    case ActionDeleteFile:
      DeleteTarget(target);
      break;
    case ActionRunFile:
      OpenWithShell(target);
      break;
    default:
      break;  // no action: the item only checks its target
  }
}

struct ItemFailure {
  std::string Message;
  uint32_t SystemCode = 0;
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
    return ItemFailure{refusal.Text(), 0, true};
  } catch (const Error& failure) {
    return ItemFailure{failure.Message(), failure.SystemCode()};
  } catch (const std::exception& failure) {
    return ItemFailure{MessageOf(failure)};
  } catch (...) {
    return ItemFailure{kUnknownFailure};
  }
}

class UpdateRun {
 public:
  UpdateRun(const TUpdateFile& update, RunDisplay& display) : update_(update), display_(display) {}

  void Run() {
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
    if (auto refused = FailureOf([&] { target = ResolveContainedTargetPath(update_.DefaultDir, item.Path, item.OriginName); })) {
      return Skip(*refused);
    }
    if (!DoesNotCheckExistence(item.Action) && !IsExistingFile(target)) {
      display_.LogLine(Pick("не найден в "_cp1251, "not found in ") +
                           MixedText::System(FolderOfPath(target, SystemLeadBytes())),
                       Red);
      return false;
    }
    if (item.CheckSize == 1) {
      const int32_t actual = LowSizeOf(target);
      if (actual != item.Size) {
        display_.LogLine(Pick("не верный размер файла "_cp1251, "wrong file size ") + Number(actual) +
                             Pick(" надо "_cp1251, " need ") + Number(item.Size),
                         Red);
        return false;
      }
    }
    if (!item.SourceHash.empty()) {
      bool expected = false;
      if (auto failure = FailureOf([&] { expected = MatchesSourceHash(item, target); })) return Skip(*failure);
      if (!expected) {
        display_.LogLine(Pick("файл не той версии, что ожидалась"_cp1251, "The file is not the expected version"), Red);
        return false;
      }
    }
    // A backup restores a failed change only when it holds the state right before it.
    std::string backup;
    if (update_.Backup == 1 && !backed_up_.contains(target)) {
      // Only the first item on a file copies it: a later one would overwrite the original's
      // backup with a half-updated state.
      if (auto failure = FailureOf([&] { BackupCopy(target); })) return Skip(*failure);
      backed_up_.insert(target);
      if (IsExistingFile(target)) backup = target + ".bak";
    }
    if (auto failure = FailureOf([&] { ApplyAction(target, item, backup); })) return Skip(*failure);
    display_.LogLine(MixedText::Ui("OK"), White);
    return true;
  }

  bool Skip(const ItemFailure& failure) {
    display_.LogLine(Pick("пропущен из-за ошибки: "_cp1251, " has been skipped, error: ") +
                         (failure.OwnText ? MixedText::Ui(failure.Message) : MixedText::System(failure.Message)),
                     Red);
    if (failure.SystemCode == ERROR_ACCESS_DENIED && !hinted_elevation_) {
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
  std::unordered_set<std::string> backed_up_;
  bool hinted_elevation_ = false;
};

}  // namespace

void RunUpdate(const TUpdateFile& update, RunDisplay& display) { UpdateRun(update, display).Run(); }

}  // namespace sfx
