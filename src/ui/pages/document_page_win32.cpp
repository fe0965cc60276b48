#include "ui/pages/document_page_win32.h"

#include "base/colours.h"
#include "ui/pages/colour_log_win32.h"
#include "ui/widgets/buttons_win32.h"
#include "ui/widgets/label_win32.h"
#include "ui/widgets/rich_text_win32.h"

namespace sfx {

int32_t ShowDocumentPage(DocumentVariant variant, const DocumentPageTexts& texts) {
  DocumentPage page(variant, texts);
  page.Show();
  page.Run();
  return page.Result();
}

DocumentPage::DocumentPage(DocumentVariant variant, const DocumentPageTexts& texts, WebOpener open_web)
    : layout_(DocumentPageLayout(variant, texts)), built_(std::make_unique<BuiltPage>(layout_.Page)) {
  auto& box = built_->Get<RichTextBox>(layout_.Document);
  ColourLog(box).LogText(MixedText::Ui(texts.DocumentText), White);
  // Filled like the log, which leaves it at the end; a document is read from its start.
  box.ShowStart();

  ConnectWebLabel(built_->Get<Label>(layout_.Web), texts.Web, std::move(open_web));

  auto& next = built_->Get<PushButton>(layout_.Next);
  next.SetClickHandler([this] {
    built_->Page().Close();
    result_ = 0;
  });
  built_->Get<PushButton>(layout_.Exit).SetClickHandler([this] {
    built_->Page().Close();
    result_ = -1;
  });
  if (layout_.Accept) {
    auto& accept = built_->Get<CheckBox>(*layout_.Accept);
    // Enabled only while ticked: a licence ticked and cleared again has not been accepted.
    accept.SetClickHandler([&accept, &next] { next.SetEnabled(accept.Checked()); });
  }
}

void DocumentPage::Show() { built_->Page().Show((*built_)[layout_.Document].Handle()); }

void DocumentPage::Run() { built_->Page().Run(); }

}  // namespace sfx
