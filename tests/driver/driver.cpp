/*
 * Drives a real installer from a test: it starts processes, finds their windows, reads their
 * dialogs and controls, clicks buttons, and manages files and temporary folders. Program owns the
 * handles that CreateProcessW returns, and its Wait methods poll that process's visible top-level
 * windows every kPollMs until a timeout. Windows of class "#32770" are treated as dialogs and all
 * others as pages. Messages whose argument is a pointer are handed to the other process by writing
 * the argument into a RemoteBuffer that is allocated there.
 */
#include "driver/driver.h"

#include <gtest/gtest.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "authoring/pe/pe_embed.h"
#include "authoring/platform/file_io.h"
#include "base/utf8_text.h"
#include "base/wide_text_win32.h"

namespace sfx::test {
namespace {

// The pause between two tries of PollUntil.
constexpr DWORD kPollMs = 50;

// Calls Found until it gives a true-testing value, at least once even with a zero timeout, and
// returns a value-initialised result (nullopt, nullptr or false) on timeout; the unsigned tick
// difference stays right across GetTickCount's wraparound.
template <typename Found>
auto PollUntil(DWORD timeout_ms, Found found) -> decltype(found()) {
  DWORD start = GetTickCount();
  for (;;) {
    if (auto result = found()) return result;
    if (GetTickCount() - start >= timeout_ms) return {};
    Sleep(kPollMs);
  }
}

// Param must point to a std::vector<HWND>; returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

// EnumChildWindows visits all descendants, so the searches built on this also find controls nested
// inside panels and group boxes.
std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&children));
  return children;
}

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// unique_ptr calls this only for non-null pointers, so a failed OpenProcess is not closed; the
// file functions check INVALID_HANDLE_VALUE before wrapping.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// Memory in another process, for messages whose arguments are pointers.
class RemoteBuffer {
 public:
  // VirtualAllocEx gives null on failure; callers check Address before use, and the destructor
  // frees only a region that was allocated.
  RemoteBuffer(HANDLE process, std::size_t size)
      : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
  ~RemoteBuffer() {
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  char* Address() const { return static_cast<char*>(address_); }

 private:
  // Must outlive the buffer; callers declare their UniqueHandle before the buffer, so the handle
  // is destroyed after it.
  HANDLE process_;  // not owned
  void* address_;
};

// Button texts mark their access key with '&', so "&Cancel" must compare equal to "Cancel".
std::wstring WithoutAmpersands(std::wstring text) {
  text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
  return text;
}

}  // namespace

// Ends with a backslash; with no backslash, find_last_of's npos plus one wraps to 0 and the result
// is empty.
std::string TestFolder() {
  char buffer[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  std::string path(buffer);
  return path.substr(0, path.find_last_of('\\') + 1);
}

std::string SiblingPath(const std::string& name) { return TestFolder() + name; }

// Uses the ANSI code page, the same one the narrow "A" calls in this code assume.
std::wstring Wide(std::string_view path) { return Widen(path, CP_ACP); }

// The name joins the process id and a counter shared by all instances; a name that already exists
// is skipped, and any other failure throws. path_ keeps a trailing backslash, which
// RemoveFolderTree drops.
TempFolder::TempFolder() {
  char base[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, base);
  static unsigned counter = 0;
  for (;;) {
    std::string candidate = std::string(base) + "sfxtest-" + std::to_string(GetCurrentProcessId()) + "-" +
                            std::to_string(++counter);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = candidate + "\\";
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create " + candidate);
  }
}

TempFolder::~TempFolder() { RemoveFolderTree(path_); }

// Folder must end with a backslash, since "*" is appended directly; lists one level, sorted, and
// is empty when the folder cannot be searched.
std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.insert(name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// Maps each name to its bytes as a string, so a whole folder can be compared in one expectation.
std::map<std::string, std::string> ContentsOf(const std::string& folder) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : FolderNames(folder)) {
    const std::vector<uint8_t> bytes = ReadFileBytes(folder + name);
    contents[name] = std::string(bytes.begin(), bytes.end());
  }
  return contents;
}

void RemoveFolderTree(const std::string& folder) {
  // Double-NUL-terminated list for the shell's recursive delete, without the final backslash.
  std::wstring from = Wide(folder.substr(0, folder.size() - 1));
  // This explicit NUL plus the string's own terminator make the double NUL that pFrom needs.
  from.push_back(L'\0');
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  // The result is ignored, and the flags suppress every prompt and error box, so a failed delete
  // is silent.
  SHFileOperationW(&operation);
}

void WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) { WriteWholeFile(path, bytes); }

std::vector<uint8_t> ReadFileBytes(const std::string& path) { return ReadWholeFile(path); }

// CREATE_ALWAYS creates or truncates; the file is not shared while open, and a short write throws.
void WriteFileBytes(const std::wstring& path, std::span<const uint8_t> bytes) {
  const HANDLE opened = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + Utf8(path));
  const UniqueHandle file(opened);
  DWORD written = 0;
  if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    throw std::runtime_error("cannot write " + Utf8(path));
  }
}

std::vector<uint8_t> ReadFileBytes(const std::wstring& path) {
  const HANDLE opened = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (opened == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot read " + Utf8(path));
  const UniqueHandle file(opened);
  // Read-sharing only, so a writer holding the file makes the open fail and throw.
  return ContentOf(file.get());
}

// Rewinds first, so the whole file is read whatever the handle's position; reads 64 KiB pieces
// until ReadFile fails or returns 0 bytes, and a failed rewind is only recorded as a test failure.
std::vector<uint8_t> ContentOf(HANDLE file) {
  std::vector<uint8_t> bytes;
  LARGE_INTEGER start{};
  EXPECT_TRUE(SetFilePointerEx(file, start, nullptr, FILE_BEGIN));
  uint8_t piece[65536];
  DWORD read = 0;
  while (ReadFile(file, piece, sizeof(piece), &read, nullptr) && read > 0) bytes.insert(bytes.end(), piece, piece + read);
  return bytes;
}

// GetEnvironmentVariableA returns the needed size when the buffer is too small, so a value that
// does not fit falls back to sfxpatch.exe beside the test.
std::string StubPath() {
  char stub[MAX_PATH] = {};
  DWORD length = GetEnvironmentVariableA("SFX_STUB", stub, MAX_PATH);
  if (length > 0 && length < MAX_PATH) return stub;
  return SiblingPath("sfxpatch.exe");
}

void MakeInstaller(std::span<const uint8_t> package, const std::string& out) {
  WriteWholeFile(out, Installer(ReadWholeFile(StubPath()), package));
}

// The buffer has room for the terminator and is cut to what was copied, which can be shorter than
// the reported length.
std::wstring WindowText(HWND window) {
  int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

std::wstring ClassName(HWND window) {
  wchar_t name[256] = {};
  int length = GetClassNameW(window, name, 256);
  return std::wstring(name, static_cast<std::size_t>(length));
}

// Collects every descendant button's text, flags an icon static, and takes Text from the static
// with control ID 0xFFFF; if several match, the last one visited wins.
DialogInfo ReadDialog(HWND dialog) {
  DialogInfo info;
  info.Window = dialog;
  info.Caption = WindowText(dialog);
  for (HWND child : ChildWindows(dialog)) {
    std::wstring name = ClassName(child);
    LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(name.c_str(), L"Button") == 0) {
      info.Buttons.push_back(WithoutAmpersands(WindowText(child)));
    } else if (_wcsicmp(name.c_str(), L"Static") == 0) {
      if ((style & SS_TYPEMASK) == SS_ICON) {
        info.HasIcon = true;
      } else if (GetDlgCtrlID(child) == 0xFFFF) {
        info.Text = WindowText(child);
      }
    }
  }
  return info;
}

Program::Program(const std::string& exe, const std::string& arguments) : Program(exe, Wide(arguments)) {}

// The exe path is quoted so spaces survive, and the process runs in the exe's own folder, or in
// the current one when exe has no backslash.
Program::Program(const std::string& exe, const std::wstring& arguments) {
  std::wstring command = L"\"" + Wide(exe) + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  const std::wstring folder = Wide(exe.substr(0, exe.find_last_of('\\') + 1));
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info_)) {
    throw std::runtime_error("cannot start " + exe + ", error " + std::to_string(GetLastError()));
  }
}

// Kills a process still running with exit code 99 and waits up to 5 seconds before closing both
// handles.
Program::~Program() {
  if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
    TerminateProcess(info_.hProcess, 99);
    WaitForSingleObject(info_.hProcess, 5000);
  }
  CloseHandle(info_.hThread);
  CloseHandle(info_.hProcess);
}

std::vector<HWND> Program::Windows() const {
  std::vector<HWND> found;
  for (HWND window : TopLevelWindows()) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == info_.dwProcessId && IsWindowVisible(window)) found.push_back(window);
  }
  return found;
}
// Gives the first visible dialog-class window of this process, read with ReadDialog.
std::optional<DialogInfo> Program::WaitForDialog(DWORD timeout_ms) const {
  return PollUntil(timeout_ms, [&]() -> std::optional<DialogInfo> {
    for (HWND window : Windows()) {
      if (ClassName(window) == L"#32770") return ReadDialog(window);
    }
    return std::nullopt;
  });
}

// The first visible window that is not a dialog, that is, a page.
HWND Program::WaitForWindow(DWORD timeout_ms) const {
  return PollUntil(timeout_ms, [&]() -> HWND {
    for (HWND window : Windows()) {
      if (ClassName(window) != L"#32770") return window;
    }
    return nullptr;
  });
}

HWND Program::WaitForWindowTitled(const std::wstring& caption, DWORD timeout_ms) const {
  return PollUntil(timeout_ms, [&]() -> HWND {
    for (HWND window : Windows()) {
      if (ClassName(window) != L"#32770" && WindowText(window) == caption) return window;
    }
    return nullptr;
  });
}

// nullopt when the process is still running at the timeout or the wait fails.
std::optional<DWORD> Program::WaitForExit(DWORD timeout_ms) const {
  if (WaitForSingleObject(info_.hProcess, timeout_ms) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

void Program::Terminate(DWORD exit_code) const {
  TerminateProcess(info_.hProcess, exit_code);
  // Waits without limit, so the process has ended when this returns.
  WaitForSingleObject(info_.hProcess, INFINITE);
}

// The first descendant button whose text, after removing '&', equals Text exactly; the class name
// is compared case-insensitively.
HWND FindButton(HWND parent, const std::wstring& text) {
  for (HWND child : ChildWindows(parent)) {
    if (_wcsicmp(ClassName(child).c_str(), L"Button") == 0 && WithoutAmpersands(WindowText(child)) == text) {
      return child;
    }
  }
  return nullptr;
}

bool ClickButton(HWND parent, const std::wstring& text) {
  HWND button = FindButton(parent, text);
  // Posted, not sent, so the test does not wait for a handler that may open a modal window.
  if (button != nullptr) PostMessageW(button, BM_CLICK, 0, 0);
  return button != nullptr;
}

bool ShowsAPageAndCloses(Program& installer) {
  HWND page = installer.WaitForWindow();
  if (page == nullptr) return false;
  PostCloseCommand(page);
  std::optional<DWORD> code = installer.WaitForExit();
  // False when no page appears; otherwise true only if the process exits within the default
  // timeout with code 2 or 5.
  return code == 2u || code == 5u;
}

// WM_GETTEXT is marshalled across processes, whereas GetWindowText does not fetch a control's text
// from another process; the result is cut to the character count returned.
std::wstring AskedText(HWND control) {
  auto length = static_cast<std::size_t>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(length + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(control, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

bool WaitUntil(const std::function<bool()>& check, DWORD timeout_ms) {
  return PollUntil(timeout_ms, [&] { return check(); });
}

bool ClickDialogButton(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  if (button == nullptr) return false;
  PostMessageW(button, BM_CLICK, 0, 0);
  return true;
}

void PostCloseCommand(HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

// TVM_GETITEMW takes a pointer that the tree's own process dereferences, so the TVITEMW and its
// MAX_PATH-character text buffer share one remote block. The struct comes first, and pszText
// points just past it. Every failure, including no selected item, gives nullopt.
std::optional<std::wstring> SelectedTreeItemText(HWND tree) {
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (item == nullptr) return std::nullopt;
  DWORD pid = 0;
  GetWindowThreadProcessId(tree, &pid);
  UniqueHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
  if (!process) return std::nullopt;
  constexpr int kTextChars = MAX_PATH;
  RemoteBuffer remote(process.get(), sizeof(TVITEMW) + kTextChars * sizeof(wchar_t));
  if (remote.Address() == nullptr) return std::nullopt;
  TVITEMW query{};
  query.mask = TVIF_TEXT | TVIF_HANDLE;
  query.hItem = item;
  query.pszText = reinterpret_cast<wchar_t*>(remote.Address() + sizeof(TVITEMW));
  query.cchTextMax = kTextChars;
  if (!WriteProcessMemory(process.get(), remote.Address(), &query, sizeof query, nullptr) ||
      !SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.Address()))) {
    return std::nullopt;
  }
  wchar_t text[kTextChars] = {};
  if (!ReadProcessMemory(process.get(), query.pszText, text, sizeof text, nullptr)) return std::nullopt;
  // Forced to NUL so the string ends within the array even if the remote text filled it.
  text[kTextChars - 1] = L'\0';
  return std::wstring(text);
}

// With TRUE, BFFM_SETSELECTIONW takes a path, copied with its terminator into the browser's
// process; true means only that the message was sent.
bool SelectFolderInBrowser(HWND browser, const std::wstring& path) {
  DWORD pid = 0;
  GetWindowThreadProcessId(browser, &pid);
  UniqueHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
  if (!process) return false;
  const std::size_t size = (path.size() + 1) * sizeof(wchar_t);
  RemoteBuffer remote(process.get(), size);
  if (remote.Address() == nullptr || !WriteProcessMemory(process.get(), remote.Address(), path.c_str(), size, nullptr)) {
    return false;
  }
  SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(remote.Address()));
  return true;
}

// Descendants whose class matches case-insensitively, in enumeration order.
std::vector<HWND> FindChildren(HWND parent, const std::wstring& class_name) {
  std::vector<HWND> found;
  for (HWND child : ChildWindows(parent)) {
    if (_wcsicmp(ClassName(child).c_str(), class_name.c_str()) == 0) found.push_back(child);
  }
  return found;
}

}  // namespace sfx::test
