/*
 * Describes the setup page as a table of controls with their places, texts, fonts and colours, and
 * creates no windows. SetupPageLayout adds each control with page.Add, which returns its index.
 * Each control is placed either by explicit coordinates or through PlaceBelow, whose coordinates
 * kKeep leaves as they are. Take then hands the finished table out. The windowed page finds the
 * controls by the setup_page::Control indices, so the Add calls must stay in that enum's order.
 * The package supplies the caption, product, author, button caption and file count; the
 * destination comes in as UTF-8.
 */
#include "ui/pages/setup_layout.h"

#include "base/cp1251.h"
#include "base/language.h"
#include "base/text.h"
#include "ui/pages/page_texts.h"
#include "ui/pages/web_label.h"

namespace sfx {

PageLayout SetupPageLayout(const TUpdateFile& update, std::string_view destination) {
  PageLayoutBuilder page(MixedText::Ui(update.FormCaption), 510, 385);
  const int32_t width = page.PageWidth();
  const int32_t height = page.PageHeight();
  // Returns a reference into the table, so each call shows a control's place as it stands at that
  // moment, including what PlaceBelow has just set.
  auto place = [&](int control) -> const Bounds& { return page[control].Place; };

  const int panel = page.Add("content panel", ControlKind::Panel, kOnPage);
  // The white panel covers the page's full width and its top 314 pixels; the picture fills the
  // whole of that height.
  page.PlaceControl(panel, 0, 0, width, 314, White);

  const int separator = page.Add("separator", ControlKind::SunkenPanel, kOnPage);
  page.PlaceBelow(separator);
  // The two-pixel sunken line sits two pixels above the Top that PlaceBelow chose for it.
  page.PlaceControl(separator, 0, place(separator).Top - 2, width, 2);

  const int picture = page.Add("picture box", ControlKind::PaintBox, panel);
  // Placed on the panel, not on the page, and 164 pixels wide, so the texts to its right start at
  // 164 + 25 = 189.
  page.PlaceControl(picture, 0, 0, 164, 314);

  const int intro = page.Add("intro label", ControlKind::Label, panel,
                             MixedText::Ui(PickText("Вы запустили программу обновления для"_cp1251,
                                                    "This is the Update program for")));
  page[intro].Align = TextAlign::Centre;
  // Left is set by hand before PlaceControl so that the width can be computed from it: with Left
  // at 189, the label is width - 189 wide and reaches the page's right edge.
  page[intro].Place.Left = place(picture).Right() + 25;
  page.PlaceControl(intro, kKeep, 10, width - place(intro).Left, 15);

  const int product = page.Add("product label", ControlKind::Label, panel, MixedText::Ui(update.ProjectName));
  page.PlaceBelow(product);
  page[product].Align = TextAlign::Centre;
  // Centred text wraps within the 35 pixels, so a long project name can take more than one line.
  page.PlaceControl(product, kKeep, kKeep, width - place(product).Left, 35);
  page[product].Font.Bold = true;
  page[product].Font.Underline = true;

  const int author_group = page.Add("author group", ControlKind::GroupBox, panel,
                                    MixedText::Ui(PickText("Информация об авторе"_cp1251, "Author information")));
  page.PlaceBelow(author_group);
  // This is 25 pixels narrower than the product label; the width is kept in group_width and sizes
  // every later control on the panel.
  page.PlaceControl(author_group, kKeep, kKeep, place(product).Width - 25, 70);
  const int32_t group_width = place(author_group).Width;

  const int author_name = page.Add("author name", ControlKind::Label, author_group, MixedText::Ui(update.AutorName));
  page[author_name].Align = TextAlign::Centre;
  // The author's lines are children of the group box, so these coordinates are in the group's own
  // client area.
  page.PlaceControl(author_name, 10, 15, group_width - 15, 15);
  const int author_mail = page.Add("author mail", ControlKind::Label, author_group, MixedText::Ui(update.AutorMail));
  page[author_mail].Align = TextAlign::Centre;
  page.PlaceBelow(author_mail);
  page.PlaceControl(author_mail, kKeep, kKeep, group_width - 15, 15);
  const int author_web = page.Add("author web", ControlKind::Label, author_group, MixedText::Ui(update.AutorWWW));
  page[author_web].Align = TextAlign::Centre;
  page.PlaceBelow(author_web);
  page.PlaceControl(author_web, kKeep, kKeep, group_width - 15, 15);
  page[author_web].TextColour = Blue;
  page[author_web].Font.Underline = true;

  // An empty label, 35 pixels high, whose only effect is a gap above the destination group.
  const int spacer = page.Add("spacer", ControlKind::Label, panel);
  page.PlaceBelow(spacer);
  page.PlaceControl(spacer, kKeep, kKeep, group_width, 35);

  const int destination_group =
      page.Add("destination group", ControlKind::GroupBox, panel,
               MixedText::Ui(PickText("Выбор папки для установки"_cp1251, "Choose Destination Location")));
  page.PlaceBelow(destination_group);
  page.PlaceControl(destination_group, kKeep, kKeep, group_width, 75);

  const int destination_label = page.Add("destination label", ControlKind::Label, destination_group,
                                         MixedText::Ui(PickText("Папка установки:"_cp1251, "Destination folder:")));
  page.PlaceControl(destination_label, 10, 16, 120, 15);
  const int destination_box =
      page.Add("destination box", ControlKind::EditBox, destination_group, MixedText::System(destination));
  page.PlaceBelow(destination_box);
  // The box gets whatever the group leaves after the box's own Left and a 10-pixel margin on the
  // right.
  page.PlaceControl(destination_box, kKeep, kKeep, place(destination_group).Width - place(destination_box).Left - 10,
                    18);
  const int browse = page.Add("Browse link", ControlKind::Label, destination_group,
                              MixedText::Ui(PickText("Выбрать"_cp1251, "Browse")));
  page.PlaceBelow(browse);
  // Right-aligned across group_width - 20, so the link's text ends near the group's right side.
  page.PlaceControl(browse, kKeep, kKeep, group_width - 20, 18);
  page[browse].Align = TextAlign::Right;
  page[browse].TextColour = Blue;
  page[browse].Font.Underline = true;

  const int file_count = page.Add(
      "file count", ControlKind::Label, panel,
      MixedText::Ui(PickText("Обновляемых файлов: "_cp1251, "Update file count: ") +
                    IntToStr(static_cast<int64_t>(update.Items.size()))));
  page.PlaceBelow(file_count);
  // Adding 20 to PlaceBelow's Top leaves an extra 20-pixel gap after the destination group.
  page.PlaceControl(file_count, kKeep, place(file_count).Top + 20, group_width, 15);
  page[file_count].Font.Bold = true;

  const int backup = page.Add("backup box", ControlKind::CheckBox, panel,
                              MixedText::Ui(PickText("Создать резервные копии файлов"_cp1251,
                                                     "Backup the files that will be modified")));
  page.PlaceBelow(backup);
  page.PlaceControl(backup, kKeep, kKeep, group_width, 18);

  // A package's text may take the room up to the start button.
  const int web = AddWebLabel(page, PickWebLabel(update), 40, height - 55, width - 105 - 95 - kWebLabelGap);

  const int cancel = page.Add("Cancel button", ControlKind::PushButton, kOnPage, MixedText::Ui(CancelText()));
  // Cancel ends 15 pixels from the right edge, and Start sits 95 pixels to its left, leaving a
  // 5-pixel gap. The web label's limit width - 105 - 95 - kWebLabelGap is therefore Start's left
  // minus 10. At height - 55 and 15 pixels high, the web label is centred on these buttons, which
  // span height - 60 to height - 35.
  page.PlaceControl(cancel, width - 105, height - 60, 90, 25);
  const int start = page.Add("start button", ControlKind::PushButton, kOnPage, MixedText::Ui(update.ButtonCaption));
  // Start takes its top from Cancel, so moving Cancel moves both buttons.
  page.PlaceControl(start, place(cancel).Left - 95, place(cancel).Top, 90, 25);

  // Tab reaches Start before Cancel.
  page.SetStacking({panel, start, cancel, web, separator});
  return page.Take();
}

}  // namespace sfx
