/*
 * Binds window handles to Window objects and routes their messages. Our own classes get the object
 * from the creation parameter at WM_NCCREATE and keep it in GWLP_USERDATA. System controls keep it
 * in a window property and, when routed, reach it through a subclass. Both entries go through
 * Dispatch, which keeps the first exception for a message loop and forgets the handle at
 * WM_NCDESTROY.
 */
#include "ui/widgets/window_win32.h"

#include <commctrl.h>

#include <string>
#include <utility>

#include "base/error.h"
#include "base/system_error_win32.h"

namespace sfx {
namespace {

constexpr UINT_PTR kSubclassId = 1;
// Where a subclassed system control keeps its object; the control's own user data is left to it.
constexpr wchar_t kObjectProperty[] = L"SfxPatch.Window";

// Only the first failure is kept; later ones are dropped until it has been raised.
std::exception_ptr kept_failure;

// Classes stay registered for the life of the process.
void RegisterOnce(const wchar_t* name, HBRUSH background, bool program_icon, WNDPROC procedure) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW registered{};
  registered.cbSize = sizeof registered;
  // A class already registered is left as it is, with the background and icon of its first
  // registration.
  if (GetClassInfoExW(instance, name, &registered)) return;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.hbrBackground = background;
  window_class.lpszClassName = name;
  if (program_icon) {
    // Both icons come from the program's resource MAINICON, the small one loaded at the system's
    // small icon size.
    window_class.hIcon = LoadIconW(instance, L"MAINICON");
    window_class.hIconSm = static_cast<HICON>(
        LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  }
  if (RegisterClassExW(&window_class) == 0) ThrowLastSystemError();
}

}  // namespace

void KeepFailure(std::exception_ptr failure) {
  if (!kept_failure) kept_failure = std::move(failure);
}

void RethrowKeptFailure() {
  // The slot is cleared before raising, so the same failure is never raised twice.
  if (kept_failure) std::rethrow_exception(std::exchange(kept_failure, nullptr));
}

Window::~Window() { Destroy(); }

void Window::Destroy() {
  if (window_ == nullptr) return;
  if (system_class_ && !subclassed_) {
    // No WM_NCDESTROY reaches this object: its window may be gone with its parent already,
    // and the handle may name another window by now. Only a window that still carries this
    // object is ours to destroy.
    HWND window = std::exchange(window_, nullptr);
    if (GetPropW(window, kObjectProperty) == this) {
      RemovePropW(window, kObjectProperty);
      DestroyWindow(window);
    }
    return;
  }
  DestroyWindow(window_);  // WM_NCDESTROY forgets the handle
  window_ = nullptr;
}

Window* Window::FromHandle(HWND window) {
  if (window == nullptr) return nullptr;
  // A window of our classes is known by its procedure; any other window is looked up through the
  // property, which gives nullptr where none was set.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == OwnClassProcedure) {
    return reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  return static_cast<Window*>(GetPropW(window, kObjectProperty));
}

void Window::CreateOwn(const OwnClass& own_class, DWORD ex_style, DWORD style, const std::wstring& text,
                       const Bounds& place, HWND parent, HMENU id) {
  RegisterOnce(own_class.Name, own_class.Background, own_class.ProgramIcon, OwnClassProcedure);
  HWND created = CreateWindowExW(ex_style, own_class.Name, text.c_str(), style, place.Left, place.Top, place.Width,
                                 place.Height, parent, id, GetModuleHandleW(nullptr), this);
  // The error is read before RethrowKeptFailure, whose work could change it; a failure raised in
  // HandleMessage during creation wins over it.
  DWORD error = GetLastError();
  RethrowKeptFailure();
  if (created == nullptr) ThrowSystemError(error);
}

void Window::CreateSystem(const wchar_t* class_name, DWORD ex_style, DWORD style, const std::wstring& text,
                          const Bounds& place, HWND parent, HMENU id, Routing routing) {
  HWND created = CreateWindowExW(ex_style, class_name, text.c_str(), style, place.Left, place.Top, place.Width,
                                 place.Height, parent, id, GetModuleHandleW(nullptr), nullptr);
  if (created == nullptr) ThrowLastSystemError();
  window_ = created;
  system_class_ = true;
  // The property is set even for unrouted controls: ReflectToChild finds the object through it.
  bool kept = SetPropW(created, kObjectProperty, this) != FALSE;
  if (kept && routing == Routing::Routed) {
    subclassed_ = SetWindowSubclass(created, SubclassProcedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
    kept = subclassed_;
  }
  if (!kept) {
    Destroy();
    throw Error("Cannot attach a control to its object");
  }
}

LRESULT Window::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  return DefaultHandling(message, wparam, lparam);
}

LRESULT Window::DefaultHandling(UINT message, WPARAM wparam, LPARAM lparam) {
  // A subclassed control must go on to the next procedure in its chain, or the control's own
  // behaviour would be lost.
  if (subclassed_) return DefSubclassProc(window_, message, wparam, lparam);
  return DefWindowProcW(window_, message, wparam, lparam);
}

std::optional<LRESULT> Window::ReflectToChild(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (Window* child = FromHandle(reinterpret_cast<HWND>(lparam))) {
        child->OnCommand(HIWORD(wparam));
        return 0;
      }
      return std::nullopt;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      // A child that answers nullopt leaves the caller to its default handling.
      if (Window* child = FromHandle(reinterpret_cast<HWND>(lparam))) return child->ControlColour(reinterpret_cast<HDC>(wparam));
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

LRESULT Window::Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  try {
    result = HandleMessage(message, wparam, lparam);
  } catch (...) {
    KeepFailure(std::current_exception());
    // After a failure the message still gets the default handling, as an unhandled message would.
    result = DefaultHandling(message, wparam, lparam);
  }
  // Forget runs after HandleMessage, so the handle is valid throughout WM_NCDESTROY; afterwards
  // Destroy finds no handle and does nothing.
  if (message == WM_NCDESTROY) Forget();
  return result;
}

void Window::Forget() {
  if (subclassed_) {
    RemoveWindowSubclass(window_, SubclassProcedure, kSubclassId);
    // An unsubclassed system control never reaches Dispatch, so the other branch is only for our
    // own classes.
    RemovePropW(window_, kObjectProperty);
  } else {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  }
  subclassed_ = false;
  system_class_ = false;
  window_ = nullptr;
}

LRESULT CALLBACK Window::OwnClassProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages sent before WM_NCCREATE find no object and get DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* object = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    object->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
  }
  auto* object = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (object == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return object->Dispatch(message, wparam, lparam);
}

LRESULT CALLBACK Window::SubclassProcedure(HWND, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                           DWORD_PTR object) {
  return reinterpret_cast<Window*>(object)->Dispatch(message, wparam, lparam);
}

}  // namespace sfx
