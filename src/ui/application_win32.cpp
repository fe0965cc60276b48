#include "ui/application_win32.h"

#include "ui/gui_strings.h"

namespace sfx {
namespace {

constexpr wchar_t kApplicationClass[] = L"SfxPatchApplication";

HWND application_window = nullptr;
HWND page_on_screen = nullptr;

ATOM RegisterApplicationClass(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = instance;
  window_class.lpszClassName = kApplicationClass;
  window_class.hIcon = LoadIconW(instance, L"MAINICON");
  return RegisterClassExW(&window_class);
}

}  // namespace

UiModule::UiModule() {
  InstallGuiStrings(&gui_strings_);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterApplicationClass(instance);
  // Never shown: it only owns the pages. Without it a failed creation leaves pages unowned,
  // which still works, so nothing is reported.
  window_ = CreateWindowExW(0, kApplicationClass, L"", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 0,
                            0, nullptr, nullptr, instance, nullptr);
  application_window = window_;
}

UiModule::~UiModule() {
  // The registry's entries and list go first, the application object last.
  gui_strings_.Release();
  InstallGuiStrings(nullptr);
  application_window = nullptr;
  if (window_ != nullptr) DestroyWindow(window_);
  UnregisterClassW(kApplicationClass, GetModuleHandleW(nullptr));
}

HWND ApplicationWindow() { return application_window; }

HWND PageOnScreen() { return page_on_screen; }
void SetPageOnScreen(HWND page) { page_on_screen = page; }

}  // namespace sfx
