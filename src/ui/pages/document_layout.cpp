#include "ui/pages/document_layout.h"

#include "base/cp1251.h"
#include "base/language.h"

namespace sfx {

DocumentPageTexts PickDocumentPageTexts(DocumentVariant variant, std::string_view document, WebLabel web) {
  DocumentPageTexts texts;
  if (variant == DocumentVariant::LicenseAgreement) {
    texts.Caption = PickText("Лицензионное соглашение"_cp1251, "License agreement");
    texts.Heading = PickText("Лицензионное соглашение:"_cp1251, "License agreement:");
    texts.AcceptText = PickText("Я принимаю условия соглашения"_cp1251, "I accept the terms in the License Agreement");
  } else {
    texts.Caption = PickText("Руководство пользователя"_cp1251, "User Guide");
    texts.Heading = PickText("Руководство пользователя:"_cp1251, "User Guide:");
  }
  texts.DocumentText = std::string(document);
  texts.Web = std::move(web);
  texts.NextText = PickText("Далее>"_cp1251, "Next>");
  texts.ExitText = PickText("Выход"_cp1251, "Exit");
  return texts;
}

DocumentLayout DocumentPageLayout(DocumentVariant variant, const DocumentPageTexts& texts) {
  const bool licence = variant == DocumentVariant::LicenseAgreement;
  PageLayoutBuilder page(MixedText::Ui(texts.Caption), 510, 390);
  const int32_t width = page.PageWidth();
  const int32_t height = page.PageHeight();
  DocumentLayout layout;

  const int panel = page.Add("content panel", ControlKind::Panel, kOnPage);
  page.PlaceControl(panel, 0, 0, width, height - 67, White);
  const Bounds panel_place = page[panel].Place;

  const int heading = page.Add("heading", ControlKind::Label, panel, MixedText::Ui(texts.Heading));
  page.PlaceControl(heading, 10, 10, width - 15, 15);

  layout.Document = page.Add("document", ControlKind::RichText, panel);
  page.PlaceControl(layout.Document, 10, kKeep, panel_place.Width - 25, panel_place.Height - (licence ? 50 : 35), Black);
  page.PlaceBelow(layout.Document);

  if (licence) {
    // PlaceBelow moves it to the content panel's left, 0: it overlaps the link label and the
    // buttons, and lies below them (see the stacking at the end).
    layout.Accept = page.Add("accept box", ControlKind::CheckBox, kOnPage, MixedText::Ui(texts.AcceptText));
    page.PlaceControl(*layout.Accept, 10, kKeep, width - 15, 20);
    page.PlaceBelow(*layout.Accept);
  }

  const int separator = page.Add("separator", ControlKind::SunkenPanel, kOnPage);
  page.PlaceBelow(separator);
  page.PlaceControl(separator, 0, page[separator].Place.Top - 2, width, 2);

  // A package's text may take the room up to the Next button.
  layout.Web = AddWebLabel(page, texts.Web, 10, height - 55, width - 105 - 95 - kWebLabelGap);
  const int web = layout.Web;

  layout.Exit = page.Add("Exit button", ControlKind::PushButton, kOnPage, MixedText::Ui(texts.ExitText));
  page.PlaceControl(layout.Exit, width - 105, height - 60, 90, 25);
  layout.Next = page.Add("Next button", ControlKind::PushButton, kOnPage, MixedText::Ui(texts.NextText));
  page.PlaceControl(layout.Next, page[layout.Exit].Place.Left - 95, page[layout.Exit].Place.Top, 90, 25);
  page[layout.Next].Enabled = !licence;

  // Where they overlap, a click is the buttons', and the accept box's text is drawn over the
  // link label; Tab reaches Next before Exit.
  if (licence) {
    page.SetStacking({panel, layout.Next, layout.Exit, *layout.Accept, web, separator});
  } else {
    page.SetStacking({panel, layout.Next, layout.Exit, web, separator});
  }
  layout.Page = page.Take();
  return layout;
}

}  // namespace sfx
