/*
 * Decides what the pages' web label shows and adds its entry to a page's table; clicks are
 * attached later on the windowed side through ConnectWebLabel.
 */
#include "ui/pages/web_label.h"

#include "base/web_address.h"
#include "ui/pages/page_texts.h"

namespace sfx {

WebLabel DefaultWebLabel() {
  return {.Shown = true, .Text = std::string(kMakerWebAddress), .Address = {}, .FromPackage = false};
}

WebLabel PickWebLabel(const TUpdateFile& update) {
  // Hiding takes precedence over any text or address; an empty web address falls back to the
  // maker's label.
  if (update.WebLabelHidden == 1) return {.Shown = false, .Text = {}, .Address = {}, .FromPackage = true};
  if (update.WebAddress.empty()) return DefaultWebLabel();
  WebLabel label{.Shown = true,
                 .Text = update.WebLabel.empty() ? update.WebAddress : update.WebLabel,
                 .Address = {},
                 .FromPackage = true};
  if (IsWebLinkAddress(update.WebAddress)) label.Address = update.WebAddress;
  return label;
}

int AddWebLabel(PageLayoutBuilder& page, const WebLabel& label, int32_t left, int32_t top, int32_t right) {
  const int web = page.Add("web label", ControlKind::Label, kOnPage, MixedText::Ui(label.Text));
  // Only a package's label gets the room up to Right; the default one stays 100 pixels wide.
  page.PlaceControl(web, left, top, label.FromPackage ? right - left : 100, 15);
  page[web].TextColour = Blue;
  page[web].Font.Underline = true;
  // The label is disabled unless it has an address to open, so a label whose address was refused
  // is still shown but reacts to nothing.
  page[web].Enabled = label.Shown && !label.Address.empty();
  page[web].Visible = label.Shown;
  return web;
}

}  // namespace sfx
