// The pages' layouts, read as data beside their tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/language.h"
#include "common/page_tables.h"
#include "ui/pages/document_layout.h"
#include "ui/pages/progress_layout.h"
#include "ui/pages/setup_layout.h"

namespace sfx::test {
namespace {

// Compares the caption and the size, then asserts equal control counts so that the loop never
// indexes past either list. Each control is checked field by field against its table row.
void ExpectLayout(const PageLayout& layout, const ExpectedPage& expected) {
  EXPECT_EQ(layout.Caption.Bytes(), expected.Caption);
  EXPECT_EQ(layout.Width, expected.Width);
  EXPECT_EQ(layout.Height, expected.Height);
  ASSERT_EQ(layout.Controls.size(), expected.Controls.size());
  for (std::size_t i = 0; i < expected.Controls.size(); ++i) {
    const ControlLayout& control = layout.Controls[i];
    const ExpectedControl& row = expected.Controls[i];
    // The trace gives the one-based row number and name, so a failure points at the table row.
    SCOPED_TRACE(std::to_string(i + 1) + " " + std::string(row.Name));
    EXPECT_EQ(control.Name, row.Name);
    EXPECT_EQ(control.Kind, row.Kind);
    EXPECT_EQ(control.Parent, row.Parent);
    EXPECT_EQ(control.Text.Bytes(), row.Text);
    // On a mismatch, prints the actual bounds as left, top, width x height.
    EXPECT_EQ(control.Place, row.Place) << control.Place.Left << ", " << control.Place.Top << "  "
                                        << control.Place.Width << " x " << control.Place.Height;
    EXPECT_EQ(control.Align, row.Align);
    // Every control must use Arial at height -11. Only bold and underline vary, and they come from
    // the row.
    EXPECT_EQ(control.Font, (FontSpec{.Face = "Arial", .Height = -11, .Bold = row.Bold, .Underline = row.Underline}));
    EXPECT_EQ(control.TextColour, row.TextColour);
    EXPECT_EQ(control.BackColour, row.BackColour);
    EXPECT_EQ(control.Enabled, row.Enabled);
  }
}

class PageLayouts : public ::testing::Test {
 protected:
  // Sets the interface language to English before each test, so the built texts compare against
  // English tables.
  void SetUp() override { SetInterfaceLanguage(kEnglish); }
};

TEST_F(PageLayouts, ProgressPageMatchesItsTable) {
  // The item count, 3, must become the progress bar's maximum.
  PageLayout layout = ProgressPageLayout("Product Update", 3);
  ExpectLayout(layout, ExpectedProgressPage());
  EXPECT_EQ(layout.Controls[progress_page::Bar].RangeMaximum, 3);
}

TEST_F(PageLayouts, ProgressBarRangeIsTheItemCountBeyondSixteenBits) {
  // 65536 and 250000 exceed 16 bits. The range must keep them whole, and a count of 0 must stay 0.
  for (int32_t count : {0, 65535, 65536, 250000}) {
    EXPECT_EQ(ProgressPageLayout("", count).Controls[progress_page::Bar].RangeMaximum, count);
  }
}

TEST_F(PageLayouts, SetupPageMatchesItsTable) {
  ExpectLayout(SetupPageLayout(TableDescription(), kTableDestination), ExpectedSetupPage());
}

TEST_F(PageLayouts, DocumentPagesMatchTheirTables) {
  DocumentPageTexts licence = PickDocumentPageTexts(DocumentVariant::LicenseAgreement, "text");
  ExpectLayout(DocumentPageLayout(DocumentVariant::LicenseAgreement, licence).Page, ExpectedLicencePage());
  DocumentPageTexts guide = PickDocumentPageTexts(DocumentVariant::UserGuide, "text");
  // The user guide variant has no accept text, unlike the licence variant.
  EXPECT_EQ(guide.AcceptText, "");
  ExpectLayout(DocumentPageLayout(DocumentVariant::UserGuide, guide).Page, ExpectedGuidePage());
}

// A click where the accept box overlaps a button is the button's: the box lies below both in
// the z-order, and above the link label whose place it covers.
TEST_F(PageLayouts, LicenceAcceptBoxLiesBelowTheButtonsAndAboveTheLinkLabel) {
  DocumentLayout layout = DocumentPageLayout(DocumentVariant::LicenseAgreement,
                                             PickDocumentPageTexts(DocumentVariant::LicenseAgreement, ""));
  const std::vector<int>& stacking = layout.Page.Stacking;
  // Depth is the control's index in `Stacking`, where a lower index lies higher in the z-order. A
  // control that is not stacked gets `stacking.size()`.
  auto depth = [&](int control) { return std::find(stacking.begin(), stacking.end(), control) - stacking.begin(); };
  const int web_label = 5;
  // The page has six controls, and each must appear in the stacking order.
  EXPECT_EQ(stacking.size(), 6u) << "every control on the page window is stacked";
  EXPECT_LT(depth(layout.Next), depth(*layout.Accept));
  EXPECT_LT(depth(layout.Exit), depth(*layout.Accept));
  EXPECT_LT(depth(*layout.Accept), depth(web_label));
}

// Paths are shown in the system's code page, the package's texts in the interface's.
TEST_F(PageLayouts, SetupPageKeepsTheDestinationAPieceInTheSystemCodePage) {
  TUpdateFile update = TableDescription();
  // The destination contains bytes above 0x7F. It must stay one piece marked as system text rather
  // than being split or treated as interface text.
  PageLayout layout = SetupPageLayout(update, "C:\\\xC4\xE0\xED\xED\xFB\xE5\\");
  const auto& destination = layout.Controls[setup_page::Destination].Text.Pieces();
  ASSERT_EQ(destination.size(), 1u);
  EXPECT_EQ(destination[0].Source, TextSource::System);
  // Texts built from the package's own fields are all interface pieces.
  for (int control : {setup_page::Product, setup_page::AuthorName, setup_page::FileCount, setup_page::Start}) {
    for (const TextPiece& piece : layout.Controls[static_cast<std::size_t>(control)].Text.Pieces()) {
      EXPECT_EQ(piece.Source, TextSource::Interface) << layout.Controls[static_cast<std::size_t>(control)].Name;
    }
  }
}

TEST(PageLayoutBuilder, PlaceBelowFollowsThePreviousControlOfTheSameParent) {
  PageLayoutBuilder page(MixedText::Ui("page"), 300, 200);
  const int panel = page.Add("panel", ControlKind::Panel, kOnPage);
  page.PlaceControl(panel, 5, 6, 100, 50, White);
  const int first = page.Add("first", ControlKind::Label, panel);
  page.PlaceControl(first, 7, 8, 30, 10);
  // `first` is the first control in the panel, so `PlaceBelow` leaves it at 7, 8.
  page.PlaceBelow(first);  // the first control of its parent stays
  const int button = page.Add("button", ControlKind::PushButton, kOnPage);
  page.PlaceControl(button, 200, 150, 40, 20);
  const int second = page.Add("second", ControlKind::Label, panel);
  // `kKeep` lets `PlaceBelow` choose the position. The expected top of 20 is the first label's top
  // 8 plus its height 10 plus 2, and the left stays at 7.
  page.PlaceControl(second, kKeep, kKeep, 25, 12);
  page.PlaceBelow(second);  // under the first label, not under the button created in between
  PageLayout layout = page.Take();
  EXPECT_EQ(layout.Controls[static_cast<std::size_t>(first)].Place, (Bounds{7, 8, 30, 10}));
  EXPECT_EQ(layout.Controls[static_cast<std::size_t>(second)].Place, (Bounds{7, 20, 25, 12}));
  // A child takes its parent's back colour at creation, so the label gets the panel's White while
  // the button on the page gets `DialogColour`.
  EXPECT_EQ(layout.Controls[static_cast<std::size_t>(second)].BackColour, White) << "the panel's colour when made";
  EXPECT_EQ(layout.Controls[static_cast<std::size_t>(button)].BackColour, DialogColour);
}

}  // namespace
}  // namespace sfx::test
