// Every page built from its description, each window read back as the system shows it and
// checked against the page's layout table: kind, parent, text, place, enabled state, font and
// colours; and the page window itself.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "base/cp1251.h"
#include "base/language.h"
#include "common/page_tables.h"
#include "driver/page_reading.h"
#include "ui/application_win32.h"
#include "ui/pages/document_page_win32.h"
#include "ui/pages/progress_layout.h"
#include "ui/pages/progress_page_win32.h"
#include "ui/pages/setup_layout.h"
#include "ui/pages/setup_destination_win32.h"
#include "ui/pages/setup_page_win32.h"
#include "ui/widgets/gdi_objects_win32.h"

namespace sfx::test {
namespace {

// Built once at namespace scope, so it exists before any test in this file builds a page.
const UiModule ui_module;

// Widens each byte to one wide character by value, which gives the right text only for ASCII; the
// Russian test compares against wide literals instead.
std::wstring Ascii(std::string_view text) { return {text.begin(), text.end()}; }

// Counter points at the caller's std::size_t; returning TRUE keeps the enumeration going to the
// last window.
BOOL CALLBACK CountWindow(HWND, LPARAM counter) {
  ++*reinterpret_cast<std::size_t*>(counter);
  return TRUE;
}

// EnumChildWindows visits descendants at every depth, so controls nested inside a panel are
// counted too, matching every row of the table, whatever its parent.
std::size_t CountChildren(HWND window) {
  std::size_t count = 0;
  EnumChildWindows(window, CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

void ExpectPageWindow(HWND page, const ExpectedPage& expected) {
  EXPECT_EQ(WindowText(page), Ascii(expected.Caption));
  RECT rect{};
  GetWindowRect(page, &rect);
  EXPECT_EQ(rect.right - rect.left, expected.Width) << "the outer width";
  EXPECT_EQ(rect.bottom - rect.top, expected.Height) << "the outer height";
  // The page is centred by halving the spare room: a 1024-pixel screen and a 400-pixel page give a
  // left edge of (1024 - 400) >> 1 = 312.
  EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - expected.Width) >> 1);
  EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - expected.Height) >> 1);
  EXPECT_EQ(GetWindow(page, GW_OWNER), ApplicationWindow());
  EXPECT_FALSE(IsWindowVisible(page)) << "hidden until shown";
  const LONG style = GetWindowLongW(page, GWL_STYLE);
  // Masking with the wanted bits and comparing with the same bits requires all three at once, not
  // just any one of them.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX), WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_NE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0) << "an owned window needs it for a taskbar button";
  EXPECT_EQ(FontOf(page, ControlKind::Panel).Face, L"Arial");
}

void ExpectWindows(BuiltPage& built, const ExpectedPage& expected) {
  HWND page = built.Page().Handle();
  ExpectPageWindow(page, expected);
  // An assertion, because the loop below indexes the built page by the table's rows and would run
  // past it on a mismatch.
  ASSERT_EQ(built.Size(), expected.Controls.size());
  EXPECT_EQ(CountChildren(page), expected.Controls.size()) << "no other windows";
  for (std::size_t i = 0; i < expected.Controls.size(); ++i) {
    const ExpectedControl& row = expected.Controls[i];
    SCOPED_TRACE(std::to_string(i + 1) + " " + std::string(row.Name));
    HWND window = built[static_cast<int>(i)].Handle();
    std::optional<ControlKind> kind = KindOfWindow(window);
    ASSERT_EQ(kind, row.Kind);
    // kPage in a row means the page window itself; any other value is the index of the parent
    // control in the built page.
    EXPECT_EQ(GetParent(window), row.Parent == kPage ? page : built[row.Parent].Handle());
    if (row.Kind != ControlKind::RichText) {
      EXPECT_EQ(WindowText(window), Ascii(row.Text));
    }
    Bounds place = PlaceInParent(window);
    // The streamed numbers show the actual place when it differs from the row.
    EXPECT_EQ(place, row.Place) << place.Left << ", " << place.Top << "  " << place.Width << " x " << place.Height;
    EXPECT_EQ(IsWindowEnabled(window) != FALSE, row.Enabled);
    if (row.Kind == ControlKind::Label) {
      EXPECT_EQ(LabelAlign(window), row.Align);
    }

    ShownFont font = FontOf(window, row.Kind);
    EXPECT_EQ(font.Face, L"Arial");
    // A negative height asks for a character height in pixels, without the internal leading, so
    // -11 is the glyph size rather than the cell size.
    EXPECT_EQ(font.Height, -11);
    EXPECT_EQ(font.Bold, row.Bold);
    EXPECT_EQ(font.Underline, row.Underline);

    ShownColours colours = ColoursOf(window, row.Kind);
    // Only compared when the control yields a text colour at all.
    if (colours.Text) {
      EXPECT_EQ(*colours.Text, ToColorRef(row.TextColour)) << "text colour";
    }
    if (row.Kind != ControlKind::SunkenPanel) {
      EXPECT_EQ(colours.Back, ToColorRef(row.BackColour)) << "background";
    }
  }
}

class PageTables : public ::testing::Test {
 protected:
  // Runs before every test, since the Russian test switches the language and later tests would
  // otherwise see Russian texts.
  void SetUp() override { SetInterfaceLanguage(kEnglish); }
};

TEST_F(PageTables, ProgressPage) {
  TUpdateFile update = TableDescription();
  ProgressPage page(update);
  ExpectWindows(page.Built(), ExpectedProgressPage());
  HWND bar = page.Built()[progress_page::Bar].Handle();
  // FALSE asks for the high limit and TRUE for the low one, so the bar runs from 0 to 3 and starts
  // at 0.
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 3);
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
}

TEST_F(PageTables, SetupPage) {
  TUpdateFile update = TableDescription();
  // Gives InitialDestination a known folder, so the destination field matches the table's text.
  update.DefaultDir = std::string(kTableDestination);
  SetupPage page(update, InitialDestination(update));
  ExpectWindows(page.Built(), ExpectedSetupPage());
  EXPECT_EQ(SendMessageW(page.Built()[setup_page::Backup].Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(PageTables, DocumentPages) {
  {
    SCOPED_TRACE("licence agreement");
    DocumentPage page(DocumentVariant::LicenseAgreement, PickDocumentPageTexts(DocumentVariant::LicenseAgreement, "x"));
    ExpectWindows(page.Built(), ExpectedLicencePage());
    // Accept is optional in the layout; the licence variant has one, so dereferencing it here is
    // expected to hold.
    EXPECT_EQ(SendMessageW(page.Built()[*page.Layout().Accept].Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  }
  {
    SCOPED_TRACE("user guide");
    DocumentPage page(DocumentVariant::UserGuide, PickDocumentPageTexts(DocumentVariant::UserGuide, "x"));
    ExpectWindows(page.Built(), ExpectedGuidePage());
  }
}

// Each piece of a text goes to the screen in its own code page: the interface's and the
// package's texts in CP1251 while the interface is Russian, whatever the system's code page,
// and the package's folder in the package's code page for names.
TEST_F(PageTables, RussianTextsAndPathsReadRight) {
  SetInterfaceLanguage(kRussian);
  TUpdateFile update = TableDescription();
  update.Language = kRussian;
  update.ProjectName = "Продукт 2.0"_cp1251;
  update.DefaultDir = "C:\\Data\\Отчёт\\"_cp1251;
  SetupPage page(update, InitialDestination(update));
  BuiltPage& built = page.Built();
  // The caption stays English although the interface is Russian, so it is compared as it is.
  EXPECT_EQ(WindowText(built.Page().Handle()), L"Product Update");
  EXPECT_EQ(WindowText(built[setup_page::Product].Handle()), L"Продукт 2.0");
  EXPECT_EQ(WindowText(built[setup_page::Cancel].Handle()), L"Отмена");
  EXPECT_EQ(WindowText(built[setup_page::FileCount].Handle()), L"Обновляемых файлов: 3");
  // The path goes through the package's code page for names, so the CP1251 bytes come back as the
  // same Cyrillic letters.
  EXPECT_EQ(WindowText(built[setup_page::Destination].Handle()), L"C:\\Data\\Отчёт\\");
}

}  // namespace
}  // namespace sfx::test
