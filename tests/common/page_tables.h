/*
 * Lays out, as literal rows, the controls that the installer's progress, setup, licence and guide
 * pages are expected to build from the description that TableDescription returns. Each
 * ExpectedControl starts at the defaults through Row, and chained setters change only the settings
 * that differ. Each Expected*Page function returns a caption, a page size and its rows. Parent
 * refers back by index into the same list, so the rows' order and their Parent numbers must change
 * together.
 */
#pragma once
// The pages' layout tables as the product's design states them, written out as literal
// numbers: every control in the order of creation, with its kind, parent, text, place in its
// parent, alignment, font style, colours and enabled state. The native test checks the layout
// data against them, the Windows test the windows built from it. Texts are the English ones
// for the description below.
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/colours.h"
#include "package/update_file.h"
#include "ui/pages/page_layout.h"

namespace sfx::test {

// The field order matters: Row fills the first five fields in order, and every later field keeps
// its default until a setter changes it.
struct ExpectedControl {
  std::string_view Name;
  ControlKind Kind;
  // The index, in the same page's Controls, of the containing row, or kPage for the page itself;
  // in the setup page, the author labels' 5 is the author group, which is row 5 after content
  // panel, separator, picture box, intro label and product label.
  int Parent;
  std::string_view Text;
  // Relative to the parent: the setup page's author name at {10, 15} lies inside the author group,
  // which is placed at {189, 64} in the content panel.
  Bounds Place;
  TextAlign Align = TextAlign::Left;
  bool Bold = false;
  bool Underline = false;
  uint32_t TextColour = Black;
  uint32_t BackColour = White;
  bool Enabled = true;

  // The settings that differ from a left-aligned, regular, enabled control, black on white.
  ExpectedControl& Centred() { Align = TextAlign::Centre; return *this; }
  // Each setter returns the row itself, so several can be chained on one Row call, as the web
  // labels do.
  ExpectedControl& RightAligned() { Align = TextAlign::Right; return *this; }
  ExpectedControl& InBold() { Bold = true; return *this; }
  ExpectedControl& Underlined() { Underline = true; return *this; }
  ExpectedControl& InColour(uint32_t colour) { TextColour = colour; return *this; }
  ExpectedControl& OnBack(uint32_t colour) { BackColour = colour; return *this; }
  ExpectedControl& Disabled() { Enabled = false; return *this; }
};

// Gives a control with left alignment, regular weight, black on white and enabled; the chained
// setters then adjust it.
inline ExpectedControl Row(std::string_view name, ControlKind kind, int parent, std::string_view text, Bounds place) {
  return ExpectedControl{name, kind, parent, text, place};
}

// Controls are in creation order, and the Parent indices of its rows count positions in this
// vector.
struct ExpectedPage {
  std::string_view Caption;
  int32_t Width;
  int32_t Height;
  std::vector<ExpectedControl> Controls;
};

// The Parent value for controls placed directly on the page rather than inside another row.
inline constexpr int kPage = kOnPage;
// The text that the setup page's destination box is expected to show.
inline constexpr std::string_view kTableDestination = "C:\\Data\\Product\\";

// Three items, English, no picture.
inline TUpdateFile TableDescription() {
  // These fields feed the setup rows: FormCaption is the progress and setup captions, ProjectName
  // the product label, the author fields the three labels in the author group, and ButtonCaption
  // the start button.
  TUpdateFile update;
  update.FormCaption = "Product Update";
  update.ProjectName = "Product 2.0";
  update.AutorName = "Author Name";
  update.AutorMail = "author@example.com";
  update.AutorWWW = "www.example.com";
  update.ButtonCaption = "Install";
  update.Language = 1;
  // Three default items are what make the file count label read "Update file count: 3".
  update.Items.resize(3);
  return update;
}

// The content panel (row 0) holds the heading, log and progress bar; it is 314 high, so the
// separator starts at y 314 just below it.
inline ExpectedPage ExpectedProgressPage() {
  using enum ControlKind;
  return {"Product Update", 510, 385, {
      Row("content panel", Panel, kPage, "", {0, 0, 510, 314}),
      Row("heading", Label, 0, "Update results:", {10, 10, 200, 15}),
      Row("log", RichText, 0, "", {10, 27, 485, 259}).OnBack(Black),
      Row("progress bar", ProgressBar, 0, "", {10, 288, 485, 17}),
      Row("separator", SunkenPanel, kPage, "", {0, 314, 510, 2}).OnBack(DialogColour),
      Row("Cancel button", PushButton, kPage, "Cancel", {405, 325, 90, 25}).OnBack(DialogColour),
  }};
}

// The picture box takes the first 164 pixels of the content panel, so the text column starts at x
// 189, 25 past its right edge.
inline ExpectedPage ExpectedSetupPage() {
  using enum ControlKind;
  return {"Product Update", 510, 385, {
      Row("content panel", Panel, kPage, "", {0, 0, 510, 314}),
      Row("separator", SunkenPanel, kPage, "", {0, 314, 510, 2}).OnBack(DialogColour),
      Row("picture box", PaintBox, 0, "", {0, 0, 164, 314}),
      Row("intro label", Label, 0, "This is the Update program for", {189, 10, 321, 15}).Centred(),
      Row("product label", Label, 0, "Product 2.0", {189, 27, 321, 35}).Centred().InBold().Underlined(),
      Row("author group", GroupBox, 0, "Author information", {189, 64, 296, 70}),
      Row("author name", Label, 5, "Author Name", {10, 15, 281, 15}).Centred(),
      Row("author mail", Label, 5, "author@example.com", {10, 32, 281, 15}).Centred(),
      Row("author web", Label, 5, "www.example.com", {10, 49, 281, 15}).Centred().InColour(Blue).Underlined(),
      Row("spacer", Label, 0, "", {189, 136, 296, 35}),
      Row("destination group", GroupBox, 0, "Choose Destination Location", {189, 173, 296, 75}),
      Row("destination label", Label, 10, "Destination folder:", {10, 16, 120, 15}),
      Row("destination box", EditBox, 10, kTableDestination, {10, 33, 276, 18}),
      Row("Browse link", Label, 10, "Browse", {10, 53, 276, 18}).RightAligned().InColour(Blue).Underlined(),
      Row("file count", Label, 0, "Update file count: 3", {189, 270, 296, 15}).InBold(),
      Row("backup box", CheckBox, 0, "Backup the files that will be modified", {189, 287, 296, 18}),
      Row("web label", Label, kPage, "www.sfxpatch.org", {40, 330, 100, 15})
          .InColour(Blue).Underlined().OnBack(DialogColour).Disabled(),
      Row("Cancel button", PushButton, kPage, "Cancel", {405, 325, 90, 25}).OnBack(DialogColour),
      Row("start button", PushButton, kPage, "Install", {310, 325, 90, 25}).OnBack(DialogColour),
  }};
}

// The accept box, separator, link label and buttons overlap as the design computes them: the
// accept box's left is 0, not the 10 it is first given.
inline ExpectedPage ExpectedLicencePage() {
  using enum ControlKind;
  // The accept box ends at y 325 + 20 = 345, where the separator starts; the Next button starts
  // disabled here, unlike on the guide page.
  return {"License agreement", 510, 390, {
      Row("content panel", Panel, kPage, "", {0, 0, 510, 323}),
      Row("heading", Label, 0, "License agreement:", {10, 10, 495, 15}),
      Row("document", RichText, 0, "", {10, 27, 485, 273}).OnBack(Black),
      Row("accept box", CheckBox, kPage, "I accept the terms in the License Agreement", {0, 325, 495, 20})
          .OnBack(DialogColour),
      Row("separator", SunkenPanel, kPage, "", {0, 345, 510, 2}).OnBack(DialogColour),
      Row("web label", Label, kPage, "www.sfxpatch.org", {10, 335, 100, 15})
          .InColour(Blue).Underlined().OnBack(DialogColour).Disabled(),
      Row("Exit button", PushButton, kPage, "Exit", {405, 330, 90, 25}).OnBack(DialogColour),
      Row("Next button", PushButton, kPage, "Next>", {310, 330, 90, 25}).OnBack(DialogColour).Disabled(),
  }};
}

// Like the licence page without the accept box: the document runs from y 27 to 27 + 288 = 315, and
// the separator sits at 323, the content panel's bottom.
inline ExpectedPage ExpectedGuidePage() {
  using enum ControlKind;
  return {"User Guide", 510, 390, {
      Row("content panel", Panel, kPage, "", {0, 0, 510, 323}),
      Row("heading", Label, 0, "User Guide:", {10, 10, 495, 15}),
      Row("document", RichText, 0, "", {10, 27, 485, 288}).OnBack(Black),
      Row("separator", SunkenPanel, kPage, "", {0, 323, 510, 2}).OnBack(DialogColour),
      Row("web label", Label, kPage, "www.sfxpatch.org", {10, 335, 100, 15})
          .InColour(Blue).Underlined().OnBack(DialogColour).Disabled(),
      Row("Exit button", PushButton, kPage, "Exit", {405, 330, 90, 25}).OnBack(DialogColour),
      Row("Next button", PushButton, kPage, "Next>", {310, 330, 90, 25}).OnBack(DialogColour),
  }};
}

}  // namespace sfx::test
