#pragma once
// The Windows test driver: starts a program as a user would, finds its windows, reads their
// texts, answers message boxes and other dialogs with posted clicks (so that a modal loop
// wakes as it would for a real click), and reports the exit code.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace sfx::test {

// The folder of the running test program, ending with a backslash. The stub, sfxpack and the
// fixtures are built beside it.
std::string TestFolder();

// A path of the tests (in the system's code page, as the ANSI calls here take it) as the
// installer's wide calls take it.
std::wstring Wide(std::string_view path);
std::string SiblingPath(const std::string& name);

// A fresh, empty folder under the system's temporary folder, removed with its contents.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return path_; }  // ends with a backslash
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// The names in Folder (ending with a backslash), "." and ".." left out.
std::set<std::string> FolderNames(const std::string& folder);

// The files of Folder (ending with a backslash) and their contents.
std::map<std::string, std::string> ContentsOf(const std::string& folder);

// Removes Folder (ending with a backslash) with everything in it; nothing happens when it does
// not exist.
void RemoveFolderTree(const std::string& folder);

void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// The same at a path of any letters.
void WriteFileBytes(const std::wstring& path, std::span<const uint8_t> bytes);
std::vector<uint8_t> ReadFileBytes(const std::wstring& path);
// The whole content of an open file, read through its handle from its start.
std::vector<uint8_t> ContentOf(HANDLE file);

// The installer stub: the one built beside the test, or the one the environment variable
// SFX_STUB names (the shipped 32-bit stub, driven from the 64-bit tests under emulation).
std::string StubPath();

// Copies the stub to Out with Package as its "LR4" resource, as sfxpack does.
void MakeInstaller(std::span<const uint8_t> package, const std::string& out);

std::wstring WindowText(HWND window);
std::wstring ClassName(HWND window);

struct DialogInfo {
  HWND Window = nullptr;
  std::wstring Caption;
  std::wstring Text;                  // a message box's message
  std::vector<std::wstring> Buttons;  // button texts in window order
  bool HasIcon = false;
};

DialogInfo ReadDialog(HWND dialog);

class Program {
 public:
  explicit Program(const std::string& exe, const std::string& arguments = "");
  // Arguments of any letters, as the wide command line carries them.
  Program(const std::string& exe, const std::wstring& arguments);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  DWORD ProcessId() const { return info_.dwProcessId; }
  // Visible top-level windows of the program.
  std::vector<HWND> Windows() const;
  // Waits for a visible dialog (class #32770) of the program.
  std::optional<DialogInfo> WaitForDialog(DWORD timeout_ms = 15000) const;
  // Waits for a visible top-level window of the program whose class is not #32770.
  HWND WaitForWindow(DWORD timeout_ms = 15000) const;
  // Waits for a visible top-level window of the program with the caption Caption.
  HWND WaitForWindowTitled(const std::wstring& caption, DWORD timeout_ms = 15000) const;
  // The exit code, or nothing when the program is still running after the timeout.
  std::optional<DWORD> WaitForExit(DWORD timeout_ms = 15000) const;
  // Ends the program at once, as the task manager does, and waits until it is gone.
  void Terminate(DWORD exit_code) const;
  // Holds and releases the program's main thread: a held page keeps what it last painted, for
  // a screenshot in the middle of its work.
  void Hold() const { SuspendThread(info_.hThread); }
  void Release() const { ResumeThread(info_.hThread); }

 private:
  PROCESS_INFORMATION info_{};
};

// Posts a click to the child button of Parent whose text (without '&') is Text. False when
// there is none.
bool ClickButton(HWND parent, const std::wstring& text);
// Posts a click to the dialog's button with control id Id (IDOK, IDCANCEL...), whatever the
// language of its text. False when there is none.
bool ClickDialogButton(HWND dialog, int id);
// Posts the window's close command, as the title bar's close button does.
void PostCloseCommand(HWND window);

// The text of the selected item of a tree view in another process; nothing when no item is
// selected or the text cannot be read.
std::optional<std::wstring> SelectedTreeItemText(HWND tree);
// Has the shell's folder browser of another process select the folder Path, as a user's click
// in its tree would. False when the message could not be sent.
bool SelectFolderInBrowser(HWND browser, const std::wstring& path);

// True when an installer shows its first page, so its package loaded; the page is then closed
// with the close command and the program must end as a page left that way ends it (2 or 5).
bool ShowsAPageAndCloses(Program& installer);

// The text of a control in another process, asked for with WM_GETTEXT: the system keeps only
// a window's own name for other processes.
std::wstring AskedText(HWND control);
// The child button (push button or check box, at any depth) whose text is Text; null if none.
HWND FindButton(HWND parent, const std::wstring& text);
// Polls Check until it is true or the timeout has passed; its last answer.
bool WaitUntil(const std::function<bool()>& check, DWORD timeout_ms = 15000);

// Child windows of Parent (at any depth) whose class is ClassName, in window order.
std::vector<HWND> FindChildren(HWND parent, const std::wstring& class_name);

}  // namespace sfx::test
