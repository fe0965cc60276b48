// The progress page in this process: the log's colour pieces read back from the rich edit, the
// bar's range, when the log paints during a run, and what Cancel and the close command do
// before and after the run. (Quitting ends the process: progress_quit_test drives that from
// outside.)
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include "base/colours.h"
#include "base/error.h"
#include "base/language.h"
#include "common/page_tables.h"
#include "driver/page_reading.h"
#include "ui/application_win32.h"
#include "ui/pages/progress_layout.h"
#include "ui/pages/progress_page_win32.h"
#include "ui/widgets/rich_text_win32.h"

namespace sfx::test {
namespace {

const UiModule ui_module;

const std::wstring kQuitQuestion =
    L"Update is not complete.  If you quit now, the program will not be installed.\r\n"
    L"You may run this program again at a later time to complete the Update.\r\n"
    L"Are you sure to quit?";

class ProgressPageTest : public ::testing::Test {
 protected:
  void SetUp() override { SetInterfaceLanguage(kEnglish); }

  HWND Log() { return page_.Built()[progress_page::Log].Handle(); }
  HWND Cancel() { return page_.Built()[progress_page::Cancel].Handle(); }
  HWND Page() { return page_.Built().Page().Handle(); }
  bool LogPaints() { return (GetWindowLongW(Log(), GWL_STYLE) & WS_VISIBLE) != 0; }

  TUpdateFile update_ = TableDescription();
  ProgressPage page_{update_};
  RunDisplay& display_ = page_.Display();
};

TEST_F(ProgressPageTest, LogPiecesKeepTheirColoursWhiteOnBlack) {
  page_.Show();
  display_.LogText(MixedText::Ui("ab"), White);
  display_.LogText(MixedText::System("cd"), Lilac);
  display_.LogLine(MixedText::Ui("ef"), White);  // one line of three pieces
  display_.LogLine(MixedText::Ui("x\r\ny"), Red);  // two lines, both red
  display_.LogAppend(MixedText::Ui("zz"));        // the colour last set
  display_.LogText({}, Blue);                     // only the colour
  display_.LogAppend(MixedText::Ui("w"));
  display_.LogLine({}, White);                    // an empty line
  EXPECT_EQ(WindowText(Log()), L"abcdef\r\nx\r\ny\r\nzzw\r\n");

  // Positions count a line end as one character.
  struct Piece {
    LONG first, last;
    COLORREF colour;
  };
  for (auto [first, last, colour] : {Piece{0, 1, White}, Piece{2, 3, Lilac}, Piece{4, 5, White}, Piece{7, 7, Red},
                                     Piece{9, 9, Red}, Piece{11, 12, Red}, Piece{13, 13, Blue}}) {
    for (LONG position = first; position <= last; ++position) {
      EXPECT_EQ(CharColourAt(Log(), position), colour) << "at " << position;
    }
  }
  EXPECT_EQ(ColoursOf(Log(), ControlKind::RichText).Back, Black);
}

// Windows caps a rich edit at 32,767 characters, inserts included, unless the program raises
// the cap; Wine does not cap inserts, so the cap is read back.
TEST_F(ProgressPageTest, LogHoldsFarMoreThanTheSystemsDefault) {
  EXPECT_EQ(SendMessageW(Log(), EM_GETLIMITTEXT, 0, 0), RichTextBox::kTextLimit);
}

TEST_F(ProgressPageTest, BarTakesRangesBeyondSixteenBits) {
  TUpdateFile large;
  large.Items.resize(70000);
  ProgressPage page(large);
  HWND bar = page.Built()[progress_page::Bar].Handle();
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 70000);
  page.Display().SetProgress(69999);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 69999);
}

TEST_F(ProgressPageTest, DuringARunTheLogPaintsOnlyWhenTheRunRepaints) {
  page_.Show();
  {
    auto run = page_.BeginRun();
    display_.LogLine(MixedText::Ui("one"), White);
    EXPECT_FALSE(LogPaints());
    display_.PaintPageNow();
    EXPECT_TRUE(LogPaints());
    for (int line = 0; line < 100; ++line) display_.LogLine(MixedText::Ui("line"), White);
    EXPECT_FALSE(LogPaints());
    display_.RefreshPage();
    EXPECT_TRUE(LogPaints());
    EXPECT_GT(SendMessageW(Log(), EM_GETFIRSTVISIBLELINE, 0, 0), 50) << "scrolled to the end";
    display_.LogLine(MixedText::Ui("last of the run"), White);
  }
  EXPECT_TRUE(LogPaints()) << "after the run";
  display_.LogLine(MixedText::Ui("failure line"), White);
  EXPECT_TRUE(LogPaints()) << "the flow's lines after the run paint at once";

  try {
    auto run = page_.BeginRun();
    display_.LogLine(MixedText::Ui("before a failure"), White);
    throw Error("failure");
  } catch (const Error&) {
  }
  EXPECT_TRUE(LogPaints()) << "after a run left by a failure";
}

TEST_F(ProgressPageTest, CancelAndTheCloseCommandAskOnceWhileTheRunWorks) {
  page_.Show();
  DialogAnswerer answerer(IDCANCEL, Page());
  PostMessageW(Cancel(), BM_CLICK, 0, 0);
  // Handled while the question is open, whose box disables the page: a disabled page takes
  // no close command, but a close request as a task manager sends it still arrives.
  PostCloseCommand(Page());
  PostMessageW(Page(), WM_CLOSE, 0, 0);
  display_.RefreshPage();
  std::vector<DialogAnswerer::Seen> seen = answerer.Dialogs();
  ASSERT_EQ(seen.size(), 1u) << "one question at a time";
  EXPECT_EQ(seen[0].Info.Caption, L"Confirmation");
  EXPECT_EQ(seen[0].Info.Text, kQuitQuestion);
  EXPECT_EQ(seen[0].Info.Buttons.size(), 2u);
  EXPECT_EQ(seen[0].Owner, Page());
  EXPECT_FALSE(seen[0].PageEnabled);

  PostCloseCommand(Page());  // answered with Cancel: the close command asks again
  display_.RefreshPage();
  EXPECT_EQ(answerer.Dialogs().size(), 2u);
  EXPECT_TRUE(IsWindow(Page()));
  EXPECT_FALSE(page_.Built().Page().Closed()) << "the run still writes to the page";
}

TEST_F(ProgressPageTest, AfterTheRunCancelBecomesCloseAndAQueuedClickDoesNothing) {
  page_.Show();
  DialogAnswerer answerer(IDCANCEL, Page());
  PostMessageW(Cancel(), BM_CLICK, 0, 0);  // made while the run was ending
  page_.SwitchToClose();
  EXPECT_EQ(WindowText(Cancel()), L"Close");
  EXPECT_FALSE(page_.Built().Page().Closed());
  EXPECT_TRUE(answerer.Dialogs().empty());

  PostMessageW(Cancel(), BM_CLICK, 0, 0);
  page_.Run();
  EXPECT_FALSE(IsWindow(Page()));
  EXPECT_TRUE(answerer.Dialogs().empty());
}

TEST_F(ProgressPageTest, AfterTheRunTheCloseCommandCloses) {
  page_.Show();
  page_.SwitchToClose();
  PostCloseCommand(Page());
  page_.Run();
  EXPECT_FALSE(IsWindow(Page()));
  page_.Release();
  EXPECT_EQ(PageOnScreen(), nullptr);
}

}  // namespace
}  // namespace sfx::test
