// The setup page in this process: Start with and without an existing folder, Browse cancelled,
// Cancel and the close command, the destination it offers first, the picture and the Browse
// link under the mouse, and the web label a package gives a text and an address or hides.
// Dialogs are answered from a helper thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include "authoring/package/bmp_writer.h"
#include "base/colours.h"
#include "base/language.h"
#include "base/program_folder_win32.h"
#include "common/page_tables.h"
#include "driver/page_reading.h"
#include "engine/target_path_win32.h"
#include "ui/application_win32.h"
#include "ui/pages/setup_destination_win32.h"
#include "ui/pages/setup_layout.h"
#include "ui/pages/setup_page_win32.h"

namespace sfx::test {
namespace {

// Constructed at namespace scope, so it exists before any test's SetUp runs and lasts until the
// test program ends.
const UiModule ui_module;

// Each test gets a fresh temporary folder and an update built from the table description whose
// DefaultDir names that existing folder, so Start succeeds unless a test points DefaultDir
// elsewhere.
class SetupPageTest : public ::testing::Test {
 protected:
  // English is set so the error caption and text compare against English strings; the program
  // folder is determined before any page is built, because the destination test compares against
  // ProgramFolder().
  void SetUp() override {
    SetInterfaceLanguage(kEnglish);
    DetermineProgramFolder();
    update_.DefaultDir = folder_.Path();
  }

  HWND Control(SetupPage& page, int control) { return page.Built()[control].Handle(); }
  HWND Page(SetupPage& page) { return page.Built().Page().Handle(); }
  // Posted, not sent: the click waits in the queue until page.Run() or PumpMessagesUntil pumps it,
  // so clicks queued before Run are handled in the order they were posted.
  void Click(SetupPage& page, int control) { PostMessageW(Control(page, control), BM_CLICK, 0, 0); }

  TempFolder folder_;
  TUpdateFile update_ = TableDescription();
};

TEST_F(SetupPageTest, StartWithAnExistingFolderStoresItAndTheBackupChoice) {
  // The package value is set opposite to what is expected, so the result shows the checkbox's own
  // state. Ticked: Backup starts at 0, the click ticks it, 1 is stored. Unticked: Backup starts at
  // 1, no click, 0 is stored.
  for (bool tick : {true, false}) {
    SCOPED_TRACE(tick ? "ticked" : "not ticked");
    update_.Backup = tick ? 0 : 1;  // the package's value does not count
    update_.DefaultDir = folder_.Path();
    SetupPage page(update_, InitialDestination(update_));
    page.Show();
    if (tick) {
      Click(page, setup_page::Backup);
    }
    Click(page, setup_page::Start);
    // Start with an existing folder ends Run with Result 1, and the page window is destroyed.
    page.Run();
    EXPECT_EQ(page.Result(), 1);
    EXPECT_EQ(page.Destination(), Wide(folder_.Path()));
    EXPECT_EQ(update_.Backup, tick ? 1 : 0);
    EXPECT_FALSE(IsWindow(Page(page)));
  }
}

TEST_F(SetupPageTest, StartWithoutAnExistingFolderReportsItAndStoresNothing) {
  WriteFileBytes(folder_.File("file"), std::vector<uint8_t>{1});
  // Both a missing folder (with a trailing backslash) and an existing plain file are rejected as
  // destinations.
  for (const std::string& destination : {folder_.File("missing\\"), folder_.File("file")}) {
    SCOPED_TRACE(destination);
    update_.DefaultDir = destination;
    update_.Backup = 7;
    SetupPage page(update_, InitialDestination(update_));
    page.Show();
    // The answerer is created before the clicks so it is already watching when the error box
    // appears; it presses OK.
    DialogAnswerer answerer(IDOK, Page(page));
    Click(page, setup_page::Backup);
    Click(page, setup_page::Start);
    // Waiting for both conditions means the box has been seen and answered and the page has been
    // enabled again behind it.
    ASSERT_TRUE(PumpMessagesUntil([&] { return answerer.Dialogs().size() == 1 && IsWindowEnabled(Page(page)); }));
    DialogAnswerer::Seen box = answerer.Dialogs()[0];
    EXPECT_EQ(box.Info.Caption, L"Error");
    EXPECT_EQ(box.Info.Text, L"Wrong folder selected !\n\r(" + std::wstring(destination.begin(), destination.end()) + L")");
    EXPECT_EQ(box.Info.Buttons.size(), 1u);
    EXPECT_EQ(box.Owner, Page(page));
    EXPECT_FALSE(box.PageEnabled) << "the page waits for the box";

    EXPECT_TRUE(IsWindowVisible(Page(page)));
    EXPECT_FALSE(page.Built().Page().Closed());
    // After the error the page is still open; only the close command ends it, with Result -1, the
    // rejected path still offered and Backup left at 7 despite the Backup click.
    PostCloseCommand(Page(page));
    page.Run();
    EXPECT_EQ(page.Result(), -1);
    EXPECT_EQ(page.Destination(), Wide(destination));
    EXPECT_EQ(update_.Backup, 7);
  }
}

TEST_F(SetupPageTest, BrowseCancelledKeepsTheFolderWithThePageDisabledBehindIt) {
  SetupPage page(update_, InitialDestination(update_));
  page.Show();
  // The page on screen owns the browser, whichever window happens to be active.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  SetActiveWindow(other);
  ASSERT_NE(GetActiveWindow(), Page(page));
  DialogAnswerer answerer(IDCANCEL, Page(page));
  HWND browse = Control(page, setup_page::Browse);
  // The Browse control is driven by a press and release inside it at (250, 9) in its own client
  // coordinates, rather than by BM_CLICK.
  PostMessageW(browse, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 9));
  PostMessageW(browse, WM_LBUTTONUP, 0, MAKELPARAM(250, 9));
  ASSERT_TRUE(PumpMessagesUntil([&] { return answerer.Dialogs().size() == 1 && IsWindowEnabled(Page(page)); }));
  DialogAnswerer::Seen browser = answerer.Dialogs()[0];
  EXPECT_THAT(browser.ChildClasses, ::testing::Contains(L"SysTreeView32")) << "the folder browser";
  EXPECT_EQ(browser.Owner, Page(page));
  EXPECT_FALSE(browser.PageEnabled) << "the page cannot be used behind the browser";
  // Cancelling the browser leaves the destination field showing the temporary folder unchanged.
  EXPECT_EQ(WindowText(Control(page, setup_page::Destination)),
            std::wstring(folder_.Path().begin(), folder_.Path().end()));
  DestroyWindow(other);
  Click(page, setup_page::Cancel);
  page.Run();
  EXPECT_EQ(page.Result(), -1);
  EXPECT_EQ(page.Destination(), Wide(folder_.Path()));
}

TEST_F(SetupPageTest, CancelAndTheCloseCommandLeaveWithoutStoring) {
  // Both ways out give Result -1 and leave Backup at 5, even though the Backup box was clicked
  // first.
  for (bool close_command : {false, true}) {
    SCOPED_TRACE(close_command ? "close command" : "Cancel");
    update_.Backup = 5;
    SetupPage page(update_, InitialDestination(update_));
    page.Show();
    Click(page, setup_page::Backup);
    if (close_command) {
      PostCloseCommand(Page(page));
    } else {
      Click(page, setup_page::Cancel);
    }
    page.Run();
    EXPECT_EQ(page.Result(), -1);
    EXPECT_EQ(update_.Backup, 5);
    EXPECT_EQ(page.Destination(), Wide(folder_.Path()));
  }
}

TEST_F(SetupPageTest, OffersTheExpandedDestinationOrTheProgramsFolder) {
  struct Case {
    const char* default_dir;
    std::wstring shown;
  };
  // Empty and whitespace-only values fall back to the programs folder. A leading space makes the
  // value non-blank, and it is shown as given because the macro is not at its start. A macro at
  // the start is expanded.
  const Case cases[] = {
      {"", ProgramFolder()},
      {" \t\r\n", ProgramFolder()},
      {" $PATH$\\Sub\\", L" $PATH$\\Sub\\"},  // not blank, so expanded; the macro is not at the start
      {"$PATH$\\Sub\\", ExpandPathMacros(L"$PATH$\\Sub\\")},
  };
  // Guards the last case: if expansion left the text unchanged, that case would not tell expansion
  // from no expansion.
  ASSERT_NE(cases[3].shown, Wide(cases[3].default_dir)) << "the macro expands";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.default_dir);
    update_.DefaultDir = c.default_dir;
    SetupPage page(update_, InitialDestination(update_));
    // No Show is needed, because the destination text is already set when the page is constructed.
    EXPECT_EQ(WindowText(Control(page, setup_page::Destination)), c.shown);
  }
  EXPECT_EQ(ProgramFolder().back(), L'\\');
}

// Left of and above 164 x 314 the picture's own pixels; beyond them nothing of it.
TEST_F(SetupPageTest, PictureIsDrawnUnscaledFromTheTopLeftAndCut) {
  // Red comes from x * 7, green from y * 5 and blue is fixed at 0x40, so each checked point has
  // its own colour. For example, (37, 5) gives red 259 & 0xFF = 3, green 25 and blue 64.
  // colour_ref then reorders 0xRRGGBB into a COLORREF.
  auto pixel = [](int32_t x, int32_t y) { return static_cast<uint32_t>(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | 0x40); };
  auto colour_ref = [](uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); };
  struct Case {
    int32_t width, height;
  };
  // At 200 x 400 the image is larger than the 164 x 314 box, so every checked point shows its
  // pixel. At 50 x 60, (49, 59) is its last pixel while (120, 200) and (163, 313) are white. At 0
  // x 0 there is no picture and every point is white.
  for (auto [width, height] : {Case{200, 400}, Case{50, 60}, Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    update_.Picture.Clear();
    if (width > 0) {
      BmpImage image{.Width = width, .Height = height, .Bits = 24};
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) image.Pixels.push_back(pixel(x, y));
      }
      update_.Picture.LoadFromBmp(WriteBmp(image));
    }
    SetupPage page(update_, InitialDestination(update_));
    page.Show();
    HWND box = Control(page, setup_page::Picture);
    // Painting is forced now so that GetPixel reads drawn pixels rather than an unpainted window.
    RedrawWindow(Page(page), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetDC(box);
    for (auto [x, y] : {Case{0, 0}, Case{37, 5}, Case{49, 59}, Case{163, 313}, Case{120, 200}}) {
      COLORREF expected = x < width && y < height ? colour_ref(pixel(x, y)) : RGB(255, 255, 255);
      EXPECT_EQ(GetPixel(dc, x, y), expected) << x << ", " << y;
    }
    ReleaseDC(box, dc);
    HWND panel = Control(page, setup_page::ContentPanel);
    HDC panel_dc = GetDC(panel);
    // The panel point at (170, 150) lies just right of the 164-pixel-wide box, so anything drawn
    // beyond the box would show up there.
    EXPECT_EQ(GetPixel(panel_dc, 170, 150), RGB(255, 255, 255)) << "right of the box";
    ReleaseDC(panel, panel_dc);
  }
}

TEST_F(SetupPageTest, BrowseLinkIsRedWhileTheMouseIsOverIt) {
  SetupPage page(update_, InitialDestination(update_));
  page.Show();
  HWND browse = Control(page, setup_page::Browse);
  auto text_colour = [&] { return ColoursOf(browse, ControlKind::Label).Text; };
  RECT rect{};
  GetWindowRect(browse, &rect);
  // The cursor is placed 10 pixels inside the right edge at mid-height, so it lies within the
  // control however wide the text is.
  SetCursorPos(rect.right - 10, (rect.top + rect.bottom) / 2);
  EXPECT_TRUE(PumpMessagesUntil([&] { return text_colour() == Red; }, 3000)) << "the mouse entered";
  SetCursorPos(rect.left - 100, rect.top - 100);
  EXPECT_TRUE(PumpMessagesUntil([&] { return text_colour() == Blue; }, 3000)) << "the mouse left";
}

// The label at the foot of the page, clicked where a user sees it: a package's address is
// opened (here recorded instead of handed to the shell), the default label and one with an
// address the installer refuses open nothing, and a hidden one leaves nothing there to click.
TEST_F(SetupPageTest, WebLabelOpensThePackagesAddressOrIsHidden) {
  const struct {
    const char* name;
    std::string label, address;
    uint8_t hidden;
    std::wstring shown;  // empty: no label to see
    std::string opens;   // empty: a click opens nothing
  } cases[] = {
      {"default", "", "", 0, L"www.sfxpatch.org", ""},
      {"given", "Northwind on the web", "https://northwind.example/help", 0, L"Northwind on the web",
       "https://northwind.example/help"},
      {"address alone", "", "mailto:help@northwind.example", 0, L"mailto:help@northwind.example",
       "mailto:help@northwind.example"},
      {"refused address", "Help", "C:\\Windows\\System32\\calc.exe", 0, L"Help", ""},
      {"hidden", "", "", 1, L"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    update_.WebLabel = c.label;
    update_.WebAddress = c.address;
    update_.WebLabelHidden = c.hidden;
    std::vector<std::string> opened;
    // The callback records each address instead of handing it to the shell, so the test can count
    // the opens.
    SetupPage page(update_, InitialDestination(update_), [&](const std::string& address) { opened.push_back(address); });
    page.Show();
    HWND label = Control(page, setup_page::WebLabel);
    // The label is visible exactly when a text is expected, and enabled exactly when a click
    // should open something.
    EXPECT_EQ(IsWindowVisible(label) != FALSE, !c.shown.empty());
    if (!c.shown.empty()) {
      EXPECT_EQ(WindowText(label), c.shown);
    }
    EXPECT_EQ(IsWindowEnabled(label) != FALSE, !c.opens.empty());

    // A click on the first letters, where the text is drawn.
    RealClickAt(Page(page), POINT{45, 337});
    if (!c.opens.empty()) {
      EXPECT_TRUE(PumpMessagesUntil([&] { return !opened.empty(); }, 3000));
      EXPECT_EQ(opened, std::vector<std::string>{c.opens});
      // The keyboard reaches it too, and the mouse over it shows it as a link.
      PostMessageW(label, WM_CHAR, L' ', 0);
      EXPECT_TRUE(PumpMessagesUntil([&] { return opened.size() == 2; }, 3000));
      EXPECT_EQ(ColoursOf(label, ControlKind::Label).Text, Red) << "the mouse is over it";
    }
    Click(page, setup_page::Cancel);
    page.Run();
    // Labels that open something are opened twice, once by the click and once by the key; the
    // other labels are never opened, so the count is 0.
    EXPECT_EQ(opened.size(), c.opens.empty() ? 0u : 2u);
    EXPECT_EQ(page.Result(), -1) << "a click on the label does not leave the page";
  }
}

}  // namespace
}  // namespace sfx::test
