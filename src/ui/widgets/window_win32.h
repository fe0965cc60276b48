#pragma once
// The base of every window the pages create. A window of one of our own classes reaches its
// object through one window procedure, which finds the object in GWLP_USERDATA (stored at
// WM_NCCREATE). A system control (button, edit, rich edit, progress bar) keeps its object in a
// window property, where its parent finds it to pass on notifications and colour requests;
// one that must handle messages itself (a group box, the parent of other controls) is also
// subclassed. Subclassing is not for all: under Wine it costs a rich edit half a millisecond
// per insert. Both entries catch every exception: none may unwind through the system's code.
// A caught failure is kept and raised again by the message loop that owns the page
// (HandleWaitingMessages, RunMessagesUntil).
//
// The object owns its window: destroying the object destroys the window, and a window
// destroyed first (with its parent, say) leaves the object with no handle.
#include <windows.h>

#include <exception>
#include <optional>
#include <string>

#include "ui/widgets/control_style.h"

namespace sfx {

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND Handle() const { return window_; }
  // Destroys the window with everything inside it; nothing when there is none.
  void Destroy();

  // The object of one of our windows; nullptr for any other window.
  static Window* FromHandle(HWND window);

  // What a parent passes on from its children: a control's notification code (BN_CLICKED),
  // and the request for its colours (WM_CTLCOLOR*), answered with a brush or nothing for the
  // system's default.
  virtual void OnCommand(WORD) {}
  virtual std::optional<LRESULT> ControlColour(HDC) { return std::nullopt; }

 protected:
  struct OwnClass {
    const wchar_t* Name;
    HBRUSH Background = nullptr;  // none: the window erases its own background
    bool ProgramIcon = false;     // the program's icon for the title bar and the taskbar
  };
  // Creates a window of one of our classes (registered at its first use); messages reach
  // HandleMessage from WM_NCCREATE on. Parent is the owner for a top-level window.
  void CreateOwn(const OwnClass& own_class, DWORD ex_style, DWORD style, const std::wstring& text,
                 const Bounds& place, HWND parent, HMENU id = nullptr);
  // Creates a control of a system class, to which its parent passes notifications and colour
  // requests; with Routed, its own messages reach HandleMessage too.
  enum class Routing { Notifications, Routed };
  void CreateSystem(const wchar_t* class_name, DWORD ex_style, DWORD style, const std::wstring& text,
                    const Bounds& place, HWND parent, HMENU id, Routing routing = Routing::Notifications);

  // Everything a window does with a message that it does not handle itself.
  virtual LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT DefaultHandling(UINT message, WPARAM wparam, LPARAM lparam);

  // For the parents (pages, panels, group boxes): passes WM_COMMAND and WM_CTLCOLOR* on to
  // the child they come from; nothing when the message is not one of these or no child of
  // ours sent it.
  static std::optional<LRESULT> ReflectToChild(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  static LRESULT CALLBACK OwnClassProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK SubclassProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                            UINT_PTR id, DWORD_PTR object);
  LRESULT Dispatch(UINT message, WPARAM wparam, LPARAM lparam);
  void Forget();

  HWND window_ = nullptr;
  bool system_class_ = false;
  bool subclassed_ = false;
};

// Keeps the first failure caught in a window procedure until a message loop raises it again.
void KeepFailure(std::exception_ptr failure);
// Raises the kept failure, if there is one, and forgets it.
void RethrowKeptFailure();

}  // namespace sfx
