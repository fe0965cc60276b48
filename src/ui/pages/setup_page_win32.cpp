/*
 * Runs the setup page as a window. SetupPage builds the controls from SetupPageLayout and wires
 * the picture, Browse link, web label and buttons to its own members. It keeps the chosen folder
 * and the result until the page closes. Only Browse and Start change the folder. Start and Cancel
 * set the result and close the page, which ends Run.
 */
#include "ui/pages/setup_page_win32.h"

#include <windows.h>

#include "base/colours.h"
#include "base/utf8_text.h"
#include "engine/full_path_win32.h"
#include "ui/dialogs_win32.h"
#include "ui/display_text_win32.h"
#include "ui/pages/page_texts.h"
#include "ui/pages/setup_destination_win32.h"
#include "ui/pages/setup_layout.h"
#include "ui/widgets/buttons_win32.h"
#include "ui/widgets/label_win32.h"
#include "ui/widgets/paint_box_win32.h"

namespace sfx {

int32_t RunSetupPage(TUpdateFile& update, std::wstring& destination) {
  SetupPage page(update, destination);
  page.Show();
  page.Run();
  // The caller's folder changes only on a successful Start, so a cancelled page leaves it as it
  // was.
  if (page.Result() == 1) destination = page.Destination();
  return page.Result();
}

// destination_ is declared before built_, so it has already been moved in when the layout reads it
// here. The handlers capture this, and the Browse hover handlers capture a label owned by built_,
// so they stay valid for the page's lifetime.
SetupPage::SetupPage(TUpdateFile& update, std::wstring destination, WebOpener open_web)
    : update_(update),
      destination_(std::move(destination)),
      picture_(MakeBitmap(update.Picture.Width(), update.Picture.Height(), update.Picture.Pixels())),
      built_(std::make_unique<BuiltPage>(SetupPageLayout(update, Utf8(destination_)))) {
  built_->Get<PaintBox>(setup_page::Picture).SetPaintHandler([this](HDC dc) { DrawBitmap(dc, picture_); });
  auto& browse = built_->Get<Label>(setup_page::Browse);
  browse.SetClickHandler([this] { Browse(); });
  browse.SetMouseEnterHandler([&browse] { browse.SetTextColour(Red); });
  browse.SetMouseLeaveHandler([&browse] { browse.SetTextColour(Blue); });
  ConnectWebLabel(built_->Get<Label>(setup_page::WebLabel), PickWebLabel(update), std::move(open_web));
  built_->Get<PushButton>(setup_page::Start).SetClickHandler([this] { Start(); });
  built_->Get<PushButton>(setup_page::Cancel).SetClickHandler([this] {
    result_ = -1;
    built_->Page().Close();
  });
}

void SetupPage::Show() { built_->Page().Show((*built_)[setup_page::Start].Handle()); }

void SetupPage::Run() { built_->Page().Run(); }

void SetupPage::Browse() {
  std::wstring chosen = ChooseFolder(destination_, "");
  // An empty answer from the folder browser leaves both the offered folder and the box unchanged.
  if (chosen.empty()) return;
  destination_ = std::move(chosen);
  (*built_)[setup_page::Destination].SetText(destination_);
}

void SetupPage::Start() {
  if (!IsExistingFolder(destination_)) {
    ErrorBox(MixedText::Ui(WrongFolderText() + "\n\r(") + MixedText::System(Utf8(destination_)) + MixedText::Ui(")"),
             ErrorCaptionText());
    // The page stays open, so another folder can be chosen with Browse.
    return;
  }
  // A relative folder would otherwise resolve against whatever folder the program started in.
  destination_ = FullPathName(destination_);
  update_.Backup = built_->Get<CheckBox>(setup_page::Backup).Checked() ? 1 : 0;
  result_ = 1;
  built_->Page().Close();
}

}  // namespace sfx
