#pragma once
// Reading the pages' windows as the system shows them, in the test's own process: what kind
// of control a window is, where it lies in its parent, its font and its colours (asked the way
// the system asks while painting), and answering the dialogs a page opens.
#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "ui/pages/page_layout.h"

namespace sfx::test {

// The control kind that the window's class and style make, or nothing for any other window.
std::optional<ControlKind> KindOfWindow(HWND window);
// A label's alignment, from the static-control style bits it keeps it in.
TextAlign LabelAlign(HWND label);
// Left and top in the parent's client area, and the outer size.
Bounds PlaceInParent(HWND window);

struct ShownFont {
  std::wstring Face;
  int Height = 0;  // pixels, negative for a character height as in LOGFONT
  bool Bold = false;
  bool Underline = false;
};
// The font a control draws its text with (a rich text box: its default character format).
ShownFont FontOf(HWND window, ControlKind kind);

// The colours a control is drawn with, as the control asks its parent for them (WM_CTLCOLOR*),
// or, for our own windows that erase their background and for the system controls that keep
// colours of their own, as they draw or keep them. Nothing when a colour cannot show.
struct ShownColours {
  std::optional<COLORREF> Text;
  std::optional<COLORREF> Back;
};
ShownColours ColoursOf(HWND window, ControlKind kind);

// The colour of the character at Position of a rich text box (the character-format query on a
// one-character selection; positions count a line end as one).
COLORREF CharColourAt(HWND rich_text, LONG position);

// A real mouse click (the system's input, not a posted message) at Point in Window's client
// area, then this thread's messages handled for a moment: it reaches whatever window the user
// would hit there.
void RealClickAt(HWND window, POINT point);

// Handles this thread's messages for Milliseconds.
void PumpMessagesFor(DWORD milliseconds);
// Handles this thread's messages until Done is true or Milliseconds have passed; Done.
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD milliseconds = 10000);

// Answers every dialog (class #32770) this process shows while it lives, from a thread of its
// own: reads it, notes its owner, its windows and whether Page was enabled at that moment,
// then clicks the button with control id Button.
class DialogAnswerer {
 public:
  struct Seen {
    DialogInfo Info;
    std::vector<std::wstring> ChildClasses;  // of every window inside it, while it was open
    HWND Owner = nullptr;
    bool PageEnabled = true;
  };

  explicit DialogAnswerer(int button, HWND page = nullptr);
  ~DialogAnswerer();
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  std::vector<Seen> Dialogs() const;

 private:
  void Watch();

  int button_;
  HWND page_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
  std::set<HWND> answered_;
  std::thread thread_;
};

}  // namespace sfx::test
