#include "terminal_progress.h"

#include <algorithm>

namespace sfx {
namespace {

// Small jobs finish before anyone could read a line: only large ones show one.
constexpr uint64_t kWorthShowing = 16u << 20;

}  // namespace

void TerminalProgress::Begin(std::string_view stage, uint64_t total) {
  stage_ = stage;
  total_ = total;
  done_ = 0;
  shown_ = -1;
  Show();
}

void TerminalProgress::Advance(uint64_t amount) {
  done_ += amount;
  Show();
}

void TerminalProgress::End() {
  if (terminal_ != nullptr && shown_ >= 0) {
    std::fprintf(terminal_, "\r%*s\r", 60, "");
    std::fflush(terminal_);
  }
  shown_ = -1;
}

void TerminalProgress::Show() {
  if (terminal_ == nullptr || total_ < kWorthShowing) return;
  const int percent = static_cast<int>(std::min<uint64_t>(done_, total_) * 100 / total_);
  // Rewritten only when the figure changes: a terminal is slow next to the work.
  if (percent == shown_) return;
  shown_ = percent;
  std::fprintf(terminal_, "\r%s %3d%%  (%llu of %llu MB)", stage_.c_str(), percent,
               static_cast<unsigned long long>(done_ >> 20), static_cast<unsigned long long>(total_ >> 20));
  std::fflush(terminal_);
}

}  // namespace sfx
