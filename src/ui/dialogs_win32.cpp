/*
 * Builds the modal dialogs over the message-box helper and the shell's folder browser, each
 * resolving its caption through DialogCaption first. ChooseFolder normalises the initial folder,
 * runs the browser under COM with the page on screen as owner, preselects that folder from the
 * callback, and turns the chosen item list into a path with one trailing backslash.
 */
#include "ui/dialogs_win32.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <memory>
#include <optional>

#include "base/cp1251.h"
#include "base/language.h"
#include "ui/application_win32.h"
#include "ui/default_captions.h"
#include "ui/dialog_caption.h"
#include "ui/display_text_win32.h"
#include "ui/folder_rules.h"
#include "ui/message_box_win32.h"
#include "ui/widgets/centre_win32.h"

namespace sfx {
namespace {

// The shell's browser needs COM on this thread; it is released again when it was started here.
class ComScope {
 public:
  // S_FALSE, when COM already runs on this thread, also counts as success and must be balanced; a
  // failure such as another apartment model leaves nothing to undo.
  ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

// The shell allocates the item list with the COM task allocator, so it is freed the same way.
struct ItemIdListFree {
  void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};
using ItemIdList = std::unique_ptr<ITEMIDLIST, ItemIdListFree>;

// Data: the normalised initial folder, wide.
int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
  // Sent once the browser window exists, the first point at which it can be centred and given a
  // selection.
  if (message == BFFM_INITIALIZED) {
    CentreOnScreen(dialog);
    const auto* initial = reinterpret_cast<const std::wstring*>(data);
    // TRUE marks the value as a path string rather than an item list; an empty path keeps the
    // shell's own selection.
    if (!initial->empty()) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(initial->c_str()));
  }
  return 0;
}

}  // namespace

bool ConfirmBox(std::string_view text, std::string_view caption) {
  std::string shown = DialogCaption(ConfirmCaptionIndex, kConfirmCaption, caption);
  return ShowMessageBox(text, shown, kConfirmBoxStyle) == IDOK;
}

bool RetryBox(const MixedText& text, std::string_view caption) {
  // Retry shares the confirmation dialog's index and default caption.
  std::string shown = DialogCaption(ConfirmCaptionIndex, kConfirmCaption, caption);
  return ShowMessageBox(text, shown, MB_RETRYCANCEL | MB_ICONWARNING | MB_TASKMODAL) == IDRETRY;
}

void ErrorBox(std::string_view text, std::string_view caption) { ErrorBox(MixedText::Ui(text), caption); }

void ErrorBox(const MixedText& text, std::string_view caption) {
  std::string shown = DialogCaption(ErrorCaptionIndex, kErrorCaption, caption);
  ShowMessageBox(text, shown, kErrorBoxStyle);
}

std::wstring ChooseFolder(std::wstring_view initial_folder, std::string_view title) {
  std::wstring shown_title = ToDisplayText(DialogCaption(FolderCaptionIndex, kFolderCaption, title));
  std::wstring initial = NormaliseInitialFolder(initial_folder);
  wchar_t display_name[MAX_PATH + 1] = {};

  ComScope com;
  BROWSEINFOW browse{};
  // The page on screen stays disabled behind the browser.
  browse.hwndOwner = PageOnScreen();
  browse.pszDisplayName = display_name;
  browse.lpszTitle = shown_title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  browse.lpfn = BrowseCallback;
  // The pointer stays valid because SHBrowseForFolderW returns only after the browser closes.
  browse.lParam = reinterpret_cast<LPARAM>(&initial);
  ItemIdList chosen(SHBrowseForFolderW(&browse));
  if (!chosen) return {};

  wchar_t path[MAX_PATH + 1] = {};
  // An item with no file-system path reads as cancelled, like a closed browser.
  if (!SHGetPathFromIDListW(chosen.get(), path)) return {};
  return ChosenFolderResult(path);
}

}  // namespace sfx
