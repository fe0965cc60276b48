#include "ui/widgets/message_loop_win32.h"

#include <windows.h>

#include "base/function_ref.h"
#include "ui/widgets/window_win32.h"

namespace sfx {
namespace {

void Handle(MSG& message) {
  // Our pages are not dialogs, but the dialog manager's keyboard handling works for any
  // window whose children have tab stops.
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  if (root == nullptr || Window::FromHandle(root) == nullptr || !IsDialogMessageW(root, &message)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  RethrowKeptFailure();
}

}  // namespace

void HandleWaitingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    Handle(message);
  }
}

void RunMessagesUntil(FunctionRef<bool()> done) {
  MSG message;
  while (!done()) {
    BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (got == -1) return;
    Handle(message);
  }
}

}  // namespace sfx
