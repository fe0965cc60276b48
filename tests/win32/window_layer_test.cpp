// No failure unwinds through the system's code: one raised in a window procedure is kept and
// raised again by the loop that owns the page, and one raised while a window is made leaves its
// constructor, with the window gone.
#include <gtest/gtest.h>

#include <windows.h>

#include "base/error.h"
#include "ui/application_win32.h"
#include "ui/pages/page_layout.h"
#include "ui/widgets/buttons_win32.h"
#include "ui/widgets/page_window_win32.h"

namespace sfx::test {
namespace {

const UiModule ui_module;

TEST(WindowLayer, AFailureInAClickHandlerIsRaisedByThePagesLoop) {
  PageWindow page(L"page", 200, 150);
  PushButton button(ControlArgs{.Parent = &page, .Place = {10, 10, 80, 25}, .Text = L"Go", .Font = PageFont()});
  button.SetClickHandler([] { throw Error("from the handler"); });
  page.Show();
  PostMessageW(button.Handle(), BM_CLICK, 0, 0);
  try {
    page.Run();
    ADD_FAILURE() << "the loop ended without the failure";
  } catch (const Error& failure) {
    EXPECT_EQ(failure.Message(), "from the handler");
  }
  EXPECT_TRUE(IsWindow(page.Handle())) << "left by the failure, the loop destroyed nothing";
}

class FailingWindow : public Window {
 public:
  FailingWindow() { CreateOwn({.Name = L"SfxPatchFailingWindow"}, 0, WS_POPUP, L"failing", {0, 0, 10, 10}, nullptr); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_CREATE) throw Error("cannot build");
    return DefaultHandling(message, wparam, lparam);
  }
};

TEST(WindowLayer, AFailureWhileAWindowIsMadeLeavesItsConstructor) {
  try {
    FailingWindow window;
    ADD_FAILURE() << "made without the failure";
  } catch (const Error& failure) {
    EXPECT_EQ(failure.Message(), "cannot build");
  }
  EXPECT_EQ(FindWindowW(L"SfxPatchFailingWindow", nullptr), nullptr);
}

}  // namespace
}  // namespace sfx::test
