// The document page in this process: the accept box and Next, Exit and the close command on
// both variants, a real click where the accept box and a button overlap, the document as
// shown, and the web label that a package gives an address or hides.
#include <gtest/gtest.h>

#include <windows.h>
#include <richedit.h>

#include "base/colours.h"
#include "base/language.h"
#include "driver/page_reading.h"
#include "ui/application_win32.h"
#include "ui/pages/document_page_win32.h"
#include "ui/widgets/rich_text_win32.h"

namespace sfx::test {
namespace {

// Constructed once at namespace scope, so it exists before any test in this file runs and lasts
// until the process ends.
const UiModule ui_module;

class DocumentPageTest : public ::testing::Test {
 protected:
  // Every test starts from the English interface, so the texts that PickDocumentPageTexts picks do
  // not depend on what an earlier test left set.
  void SetUp() override { SetInterfaceLanguage(kEnglish); }

  // The document defaults to "Terms."; only the tests that check the document's content pass their
  // own.
  static DocumentPageTexts Texts(DocumentVariant variant, std::string_view document = "Terms.") {
    return PickDocumentPageTexts(variant, document);
  }
  // Controls are reached through the built page, indexed by the numbers that the page's Layout
  // hands out.
  static HWND Handle(DocumentPage& page, int control) { return page.Built()[control].Handle(); }
  static HWND Page(DocumentPage& page) { return page.Built().Page().Handle(); }
  // BM_CLICK is posted, not sent, so the click waits in the queue and only takes effect once
  // messages are pumped, by PumpMessagesFor or by Run.
  static void Click(DocumentPage& page, int control) { PostMessageW(Handle(page, control), BM_CLICK, 0, 0); }
  // IsWindowEnabled returns a BOOL, so it is compared with FALSE rather than used as a bool.
  static bool NextEnabled(DocumentPage& page) { return IsWindowEnabled(Handle(page, page.Layout().Next)) != FALSE; }
};

TEST_F(DocumentPageTest, LicenceNextIsEnabledOnlyWhileTheAcceptBoxIsTicked) {
  DocumentPage page(DocumentVariant::LicenseAgreement, Texts(DocumentVariant::LicenseAgreement));
  page.Show();
  // Accept is optional; the licence variant has one, so it is dereferenced here without a check.
  const int accept = *page.Layout().Accept;
  EXPECT_FALSE(NextEnabled(page));
  Click(page, accept);
  // Without pumping, the posted click would still be queued and Next would read as disabled.
  PumpMessagesFor(50);
  EXPECT_TRUE(NextEnabled(page));
  Click(page, accept);
  PumpMessagesFor(50);
  EXPECT_FALSE(NextEnabled(page)) << "ticked and cleared again is not accepted";
  // The tick and the press of Next wait in the queue in that order, so Run handles the tick first
  // and the press then finds Next enabled.
  Click(page, accept);
  Click(page, page.Layout().Next);
  page.Run();
  // Next leaves with 0; Exit and the close command leave with -1.
  EXPECT_EQ(page.Result(), 0);
}

TEST_F(DocumentPageTest, GuideNextGoesOnAtOnce) {
  DocumentPage page(DocumentVariant::UserGuide, Texts(DocumentVariant::UserGuide));
  page.Show();
  // The guide has no accept box, so Next needs nothing ticked first.
  Click(page, page.Layout().Next);
  page.Run();
  EXPECT_EQ(page.Result(), 0);
}

TEST_F(DocumentPageTest, ExitAndTheCloseCommandLeaveWithMinusOne) {
  // Four runs: each variant, left once by Exit and once by the close command.
  for (DocumentVariant variant : {DocumentVariant::LicenseAgreement, DocumentVariant::UserGuide}) {
    for (bool close_command : {false, true}) {
      SCOPED_TRACE(std::string(variant == DocumentVariant::UserGuide ? "guide, " : "licence, ") +
                   (close_command ? "close command" : "Exit"));
      DocumentPage page(variant, Texts(variant));
      page.Show();
      // The box is ticked first where there is one, so the test shows that accepting does not turn
      // leaving into going on; the guide skips this.
      if (page.Layout().Accept) Click(page, *page.Layout().Accept);
      if (close_command) {
        PostCloseCommand(Page(page));
      } else {
        Click(page, page.Layout().Exit);
      }
      page.Run();
      EXPECT_EQ(page.Result(), -1);
      // After Run the page's window is destroyed, not only hidden.
      EXPECT_FALSE(IsWindow(Page(page)));
    }
  }
}

// The accept box reaches under Next and Exit. A real mouse click where they overlap presses
// the button; one on the box's own part ticks or clears it.
TEST_F(DocumentPageTest, AClickWhereTheAcceptBoxOverlapsAButtonIsTheButtons) {
  DocumentPage page(DocumentVariant::LicenseAgreement, Texts(DocumentVariant::LicenseAgreement));
  page.Show();
  HWND accept = Handle(page, *page.Layout().Accept);
  auto click_at = [&](int x, int y) { RealClickAt(Page(page), POINT{x, y}); };  // client coordinates of the page
  click_at(5, 335);  // the box's check mark, clear of every other control
  EXPECT_EQ(SendMessageW(accept, BM_GETCHECK, 0, 0), BST_CHECKED);
  ASSERT_TRUE(NextEnabled(page));
  click_at(355, 337);  // Next, inside the accept box's rectangle too
  // There is no Run here: the page is expected to be closed by the time the real click has been
  // handled.
  EXPECT_TRUE(page.Built().Page().Closed());
  EXPECT_EQ(page.Result(), 0);
  EXPECT_EQ(SendMessageW(accept, BM_GETCHECK, 0, 0), BST_CHECKED) << "the click did not reach the box";
}

TEST_F(DocumentPageTest, DocumentIsShownAsGivenInWhiteFromItsStart) {
  // Leading blanks and CR LF pairs check that the page neither trims nor rewrites the text.
  const std::string document = "  \r\n  Leading blanks and line breaks stay.\r\n";
  DocumentPage page(DocumentVariant::UserGuide, Texts(DocumentVariant::UserGuide, document));
  // The page is never shown: the box holds its text from construction on.
  HWND box = Handle(page, page.Layout().Document);
  // Widening byte by byte is exact because the document is ASCII.
  EXPECT_EQ(WindowText(box), std::wstring(document.begin(), document.end()));
  // One offset falls in the leading blanks and one in the words.
  EXPECT_EQ(CharColourAt(box, 0), White);
  EXPECT_EQ(CharColourAt(box, 10), White);
  EXPECT_EQ(SendMessageW(box, EM_GETLIMITTEXT, 0, 0), RichTextBox::kTextLimit);
}

TEST_F(DocumentPageTest, ALongDocumentScrollsVerticallyAndWrapsItsLines) {
  std::string document;
  // Each line is about 122 characters, so 2000 of them make about 245,000.
  for (int line = 0; line < 2000; ++line) {
    document += "Line " + std::to_string(line) + ": a sentence long enough to need wrapping in a box of this width, "
                "so that no horizontal scroll bar is ever needed.\r\n";
  }
  ASSERT_GT(document.size(), 200000u) << "far beyond the system's default cap";
  DocumentPage page(DocumentVariant::LicenseAgreement, Texts(DocumentVariant::LicenseAgreement, document));
  page.Show();
  HWND box = Handle(page, page.Layout().Document);
  // Pumping lets the box finish its layout before the scroll and line counts are read.
  PumpMessagesFor(50);
  EXPECT_EQ(static_cast<std::size_t>(GetWindowTextLengthW(box)), document.size());
  const LONG style = GetWindowLongW(box, GWL_STYLE);
  EXPECT_NE(style & WS_VSCROLL, 0);
  EXPECT_EQ(style & WS_HSCROLL, 0);
  EXPECT_EQ(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "shown from its start";
  // Starting at -1 means that a failed EM_EXGETSEL leaves a value that fails the check below.
  CHARRANGE caret{-1, -1};
  SendMessageW(box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
  EXPECT_EQ(caret.cpMax, 0) << "the caret at the start";
  // 2000 lines that each wrap at least once give more than 4000 display lines.
  EXPECT_GT(SendMessageW(box, EM_GETLINECOUNT, 0, 0), 4000) << "every line wraps once";
}

TEST_F(DocumentPageTest, WebLabelOpensThePackagesAddressOrIsHidden) {
  for (DocumentVariant variant : {DocumentVariant::UserGuide, DocumentVariant::LicenseAgreement}) {
    SCOPED_TRACE(variant == DocumentVariant::UserGuide ? "guide" : "licence");
    const WebLabel given{.Shown = true, .Text = "Northwind on the web", .Address = "https://northwind.example/",
                         .FromPackage = true};
    std::vector<std::string> opened;
    // The callback records each address instead of opening it, so the test sees exactly what the
    // page would have opened.
    DocumentPage page(variant, PickDocumentPageTexts(variant, "Terms.", given),
                      [&](const std::string& address) { opened.push_back(address); });
    page.Show();
    HWND label = Handle(page, page.Layout().Web);
    EXPECT_EQ(WindowText(label), L"Northwind on the web");
    EXPECT_TRUE(IsWindowVisible(label));
    RealClickAt(Page(page), POINT{15, 348});  // the label's foot, clear of the accept box
    // The real click is handled asynchronously, so the test waits up to 3000 ms for the callback.
    EXPECT_TRUE(PumpMessagesUntil([&] { return !opened.empty(); }, 3000));
    EXPECT_EQ(opened, std::vector<std::string>{"https://northwind.example/"});
    Click(page, page.Layout().Exit);
    page.Run();
    EXPECT_EQ(page.Result(), -1);

    // An address that no package reader let through is still checked before the shell sees it.
    const WebLabel forged{.Shown = true, .Text = "Help", .Address = "file:///C:/Windows/System32/calc.exe",
                          .FromPackage = true};
    DocumentPage checked(variant, PickDocumentPageTexts(variant, "Terms.", forged),
                         [&](const std::string& address) { opened.push_back(address); });
    checked.Show();
    RealClickAt(Page(checked), POINT{15, 348});
    // The space key is the keyboard way to use the label; it is posted and handled during Run.
    PostMessageW(Handle(checked, checked.Layout().Web), WM_CHAR, L' ', 0);
    Click(checked, checked.Layout().Exit);
    checked.Run();
    // The one entry is the address opened earlier; neither the click nor the key added to it.
    EXPECT_EQ(opened.size(), 1u) << "nothing more was opened";

    const WebLabel hidden{.Shown = false, .Text = "", .Address = "", .FromPackage = true};
    DocumentPage bare(variant, PickDocumentPageTexts(variant, "Terms.", hidden),
                      [&](const std::string& address) { opened.push_back(address); });
    bare.Show();
    EXPECT_FALSE(IsWindowVisible(Handle(bare, bare.Layout().Web)));
    // A hidden label is also disabled, so neither a click nor the keyboard can use it.
    EXPECT_FALSE(IsWindowEnabled(Handle(bare, bare.Layout().Web)));
    Click(bare, bare.Layout().Exit);
    bare.Run();
  }
}

}  // namespace
}  // namespace sfx::test
