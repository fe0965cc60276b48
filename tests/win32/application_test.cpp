// The interface module's start-up and shutdown, in process.
#include <gtest/gtest.h>

#include "authoring/cipher/string_encipher.h"
#include "driver/driver.h"
#include "ui/application_win32.h"
#include "ui/gui_strings.h"

namespace sfx::test {
namespace {

// Index 0 is first registered while the module lives and then checked after its scope ends; both
// the registry and the window are gone by then, and ApplicationWindow is null before and after.
TEST(UiModule, OwnsAHiddenApplicationWindowAndReleasesTheRegistryBeforeIt) {
  ASSERT_EQ(ApplicationWindow(), nullptr);
  HWND window = nullptr;
  {
    UiModule module;
    window = ApplicationWindow();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(WindowText(window), L"");
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(GetParent(window), nullptr);
    EXPECT_FALSE(IsGuiStringIndex(0)) << "the registry starts empty";
    // The registry is empty, so the first string registered gets index 0.
    int32_t index = RegisterGuiString(EncipherGuiString(StringCipherContext, "a"), EncipherGuiString(StringCipherContext, "b"));
    EXPECT_EQ(index, 0);
  }
  EXPECT_FALSE(IsGuiStringIndex(0));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(ApplicationWindow(), nullptr);

  // A page created after start-up can be owned by it.
  UiModule again;
  // The page gets the second module's window as its parent; for a WS_POPUP window Windows takes
  // that parent as the owner, which GW_OWNER reads back.
  HWND page = CreateWindowExW(0, L"STATIC", L"page", WS_POPUP, 0, 0, 10, 10, ApplicationWindow(), nullptr, nullptr, nullptr);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(GetWindow(page, GW_OWNER), ApplicationWindow());
  DestroyWindow(page);
}

}  // namespace
}  // namespace sfx::test
