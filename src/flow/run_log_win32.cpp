#include "flow/run_log_win32.h"

#include <windows.h>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "engine/full_path_win32.h"
#include "ui/display_text_win32.h"

namespace sfx {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// A name planted again each time the old one is removed ends the tries.
constexpr int kLogTries = 3;

// True when File, opened by Full, is found there by its final path: the final path of its
// folder and its own name.
bool LeadsToItsName(HANDLE file, const std::wstring& full) {
  const std::size_t name_start = full.find_last_of(L'\\') + 1;
  const UniqueHandle folder(CreateFileW(PrefixedPath(full.substr(0, name_start), L"\\\\?\\").c_str(),
                                        FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder) return false;
  std::wstring expected = FinalPath(folder.Get());
  if (expected.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  expected += full.substr(name_start);
  const std::wstring found = FinalPath(file);
  return CompareStringOrdinal(found.data(), static_cast<int>(found.size()), expected.data(),
                              static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

RunLogFile::RunLogFile(const std::string& path) {
  const auto refuse = [&](std::string_view reason) {
    throw Error("Cannot open file \"" + path + "\". " + std::string(reason));
  };
  const std::wstring full = Widen(FullPathName(path), CP_ACP);
  const std::wstring name = PrefixedPath(full, L"\\\\?\\");
  // The folder may be one that others can write, with a link planted at the log's name. So the
  // log is always a new file, which CREATE_NEW makes without following anything; what stands at
  // the name is removed first as a name only (one name of a hard-linked file), and only when it
  // leads where its name says: a symbolic link, which some systems open as the file it leads
  // to, is refused.
  for (int attempt = 0;; ++attempt) {
    file_ = UniqueHandle(CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file_) break;
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS || attempt == kLogTries) refuse(SystemErrorText(code));
    const UniqueHandle old(CreateFileW(name.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!old) refuse(SystemErrorText(GetLastError()));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(old.Get(), &info)) refuse(SystemErrorText(GetLastError()));
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !LeadsToItsName(old.Get(), full)) {
      refuse("It is a link to another file");
    }
    FILE_DISPOSITION_INFO remove{TRUE};
    if (!SetFileInformationByHandle(old.Get(), FileDispositionInfo, &remove, sizeof(remove))) {
      refuse(SystemErrorText(GetLastError()));
    }
  }
  Write(kUtf8ByteOrderMark);
}

void RunLogFile::WriteLine(std::string_view line) {
  std::string bytes(line);
  bytes += kLineEnd;
  Write(bytes);
}

void RunLogFile::WriteLine(const MixedText& line) { WriteLine(ToUtf8(line)); }

void RunLogFile::Write(std::string_view bytes) {
  // Unbuffered: what WriteFile has taken stays in the file when the process is killed.
  DWORD written = 0;
  WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string ToUtf8(const MixedText& text) { return Narrow(ToDisplayText(text), CP_UTF8); }

void LoggedDisplay::Append(const MixedText& text) {
  if (file_ == nullptr) return;
  pending_ += ToUtf8(text);
  // A text may hold line ends of its own (a system error message does).
  for (std::size_t end; (end = pending_.find(kLineEnd)) != std::string::npos;) {
    file_->WriteLine(std::string_view(pending_).substr(0, end));
    pending_.erase(0, end + kLineEnd.size());
  }
}

void LoggedDisplay::LogLine(const MixedText& text, uint32_t colour) {
  if (screen_ != nullptr) screen_->LogLine(text, colour);
  Append(text + MixedText::Ui(kLineEnd));
}

void LoggedDisplay::LogText(const MixedText& text, uint32_t colour) {
  if (screen_ != nullptr) screen_->LogText(text, colour);
  Append(text);
}

void LoggedDisplay::LogAppend(const MixedText& text) {
  if (screen_ != nullptr) screen_->LogAppend(text);
  Append(text);
}

void LoggedDisplay::SetProgress(int32_t position) {
  if (screen_ != nullptr) screen_->SetProgress(position);
}

void LoggedDisplay::PaintPageNow() {
  if (screen_ != nullptr) screen_->PaintPageNow();
}

void LoggedDisplay::RefreshPage() {
  if (screen_ != nullptr) screen_->RefreshPage();
}

}  // namespace sfx
