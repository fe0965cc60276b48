#pragma once
// The interface module's life: the application object, a hidden top-level window with an empty
// caption that owns every page, and the interface-text registry. The program's entry creates
// one UiModule once it has restricted the DLL search (creating a window can load DLLs, so the
// module is never a static object of the program); destroying it at the normal end releases
// the registry's entries and list first and the application object last.
#include <windows.h>

#include "ui/gui_strings.h"

namespace sfx {

class UiModule {
 public:
  UiModule();
  ~UiModule();
  UiModule(const UiModule&) = delete;
  UiModule& operator=(const UiModule&) = delete;

 private:
  TGuiStrings gui_strings_;
  HWND window_ = nullptr;
};

// The application object's window, the owner of every page; none outside the module's life.
HWND ApplicationWindow();

// The page on screen, from its showing until it is destroyed: the owner of the message boxes
// and the folder browser, which keep it disabled while they are open. None before the first
// page, as while the package loads.
HWND PageOnScreen();
void SetPageOnScreen(HWND page);

}  // namespace sfx
