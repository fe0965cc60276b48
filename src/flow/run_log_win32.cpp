#include "flow/run_log_win32.h"

#include <windows.h>

#include "engine/own_new_file_win32.h"
#include "ui/display_text_win32.h"

namespace sfx {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

RunLogFile::RunLogFile(const std::wstring& path)
    // The folder may be one that others can write, with a link planted at the log's name.
    : file_(CreateOwnFile(path, GENERIC_WRITE, FILE_SHARE_READ, 0, "Cannot open file")) {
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

bool LoggedDisplay::AskToRetry(const MixedText& question) {
  return screen_ != nullptr && screen_->AskToRetry(question);
}

}  // namespace sfx
