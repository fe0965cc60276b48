/*
 * Loads the system's rich edit library once and makes read-only boxes of its class, setting the
 * limit, background and default text colour right after creation. AppendAtEnd moves the selection
 * to the end, colours that empty selection and replaces it with the text. Around many inserts,
 * redraw can be switched off and then on again with one full repaint.
 */
#include "ui/widgets/rich_text_win32.h"

#include <richedit.h>

#include "base/error.h"
#include "base/system_error_win32.h"

namespace sfx {
namespace {

class RichEditLibrary {
 public:
  RichEditLibrary() {
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // An empty or cut-off folder leaves the module null, so Require raises Error then as well.
    if (length == 0 || length >= MAX_PATH) return;
    module_ = LoadLibraryW((std::wstring(folder, length) + L"\\msftedit.dll").c_str());
    // The error is taken at once, before another call can change it, for Require's message.
    if (module_ == nullptr) error_ = GetLastError();
  }
  ~RichEditLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  RichEditLibrary(const RichEditLibrary&) = delete;
  RichEditLibrary& operator=(const RichEditLibrary&) = delete;

  void Require() const {
    if (module_ == nullptr) throw Error("Cannot load the rich edit library msftedit.dll: " + SystemErrorText(error_));
  }

 private:
  HMODULE module_ = nullptr;
  DWORD error_ = 0;
};

}  // namespace

RichTextBox::RichTextBox(const ControlArgs& args) : Control(args) {
  // Loaded on the first box and freed only at process exit; a failed load is not tried again for
  // later boxes.
  static const RichEditLibrary library;
  library.Require();
  CreateSystem(MSFTEDIT_CLASS, WS_EX_CLIENTEDGE,
               WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY, args.Text,
               args.Place, args.Parent->Handle(), NextId());
  ApplySettings();
  SendMessageW(Handle(), EM_EXLIMITTEXT, 0, kTextLimit);
  SendMessageW(Handle(), EM_SETBKGNDCOLOR, 0, static_cast<LPARAM>(ToColorRef(args.BackColour)));
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_COLOR;
  format.crTextColor = ToColorRef(args.TextColour);
  SendMessageW(Handle(), EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
}

void RichTextBox::MoveToEnd() {
  // Counts characters exactly, for code page 1200 (UTF-16), so the result can be used as a
  // character position.
  GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
  auto end = static_cast<LONG>(SendMessageW(Handle(), EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
  CHARRANGE range{end, end};
  SendMessageW(Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void RichTextBox::AppendAtEnd(const std::wstring& text, COLORREF colour) {
  MoveToEnd();
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  format.dwMask = CFM_COLOR;
  format.dwEffects = 0;  // a colour of its own, not the system's text colour
  format.crTextColor = colour;
  SendMessageW(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  // The insert leaves the insertion point after it, at the end: asking for the length again
  // would cost as much as the insert under Wine, where it grows with the text.
  if (!text.empty()) SendMessageW(Handle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  // Scrolls even when Text is empty, since MoveToEnd already put the caret at the end.
  SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

void RichTextBox::ShowStart() {
  CHARRANGE start{0, 0};
  SendMessageW(Handle(), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
  // Scrolls the view to the first line as well as putting the caret there.
  SendMessageW(Handle(), WM_VSCROLL, SB_TOP, 0);
}

void RichTextBox::SuspendRedraw() {
  // A second call does nothing more; a single ResumeRedraw ends it.
  if (redraw_suspended_) return;
  SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
  redraw_suspended_ = true;
}

void RichTextBox::ResumeRedraw() {
  if (!redraw_suspended_) return;
  SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  redraw_suspended_ = false;
  // Nothing was painted while redraw was off, so the whole box, background included, is repainted
  // once.
  InvalidateRect(Handle(), nullptr, TRUE);
}

}  // namespace sfx
