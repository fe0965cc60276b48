/*
 * The Add calls create indices 0 to 5 in the order of progress_page::Control, and the page code
 * looks controls up by those names.
 */
#include "ui/pages/progress_layout.h"

#include "base/cp1251.h"
#include "base/language.h"
#include "ui/pages/page_texts.h"

namespace sfx {

PageLayout ProgressPageLayout(std::string_view caption, int32_t item_count) {
  PageLayoutBuilder page(MixedText::Ui(caption), 510, 385);
  const int32_t width = page.PageWidth();
  const int32_t height = page.PageHeight();

  const int panel = page.Add("content panel", ControlKind::Panel, kOnPage);
  page.PlaceControl(panel, 0, 0, width, 314, White);

  const int heading = page.Add("heading", ControlKind::Label, panel,
                               MixedText::Ui(PickText("Процесс обновления:"_cp1251, "Update results:")));
  // The heading is the panel's first child, so PlaceBelow leaves it in place, and PlaceControl
  // then puts it at 10, 10.
  page.PlaceBelow(heading);
  page.PlaceControl(heading, 10, 10, 200, 15);

  const int log = page.Add("log", ControlKind::RichText, panel);
  page.PlaceBelow(log);
  // With kKeep, the log keeps the place PlaceBelow gave it under the heading. Its size comes from
  // the panel: 510 - 25 = 485 wide and 314 - 55 = 259 high.
  page.PlaceControl(log, kKeep, kKeep, page[panel].Place.Width - 25, page[panel].Place.Height - 55, Black);

  const int bar = page.Add("progress bar", ControlKind::ProgressBar, panel);
  page.PlaceBelow(bar);
  page.PlaceControl(bar, kKeep, kKeep, page[log].Place.Width, 17);
  page[bar].RangeMaximum = item_count;

  const int separator = page.Add("separator", ControlKind::SunkenPanel, kOnPage);
  page.PlaceBelow(separator);
  // PlaceBelow puts the separator at the panel's bottom plus 2, and the -2 moves it back onto the
  // panel's bottom edge.
  page.PlaceControl(separator, 0, page[separator].Place.Top - 2, width, 2);

  const int cancel = page.Add("Cancel button", ControlKind::PushButton, kOnPage, MixedText::Ui(CancelText()));
  // 510 - 105 = 405 from the left, 385 - 60 = 325 from the top.
  page.PlaceControl(cancel, width - 105, height - 60, 90, 25);
  return page.Take();
}

}  // namespace sfx
