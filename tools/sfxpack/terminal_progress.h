#pragma once
// Progress as one line on a terminal that rewrites itself: "Reading  42%  (120 of 286 MB)".
#include <cstdint>
#include <cstdio>
#include <string>

#include "authoring/platform/progress.h"

namespace sfx {

class TerminalProgress : public Progress {
 public:
  // Terminal: where the line goes, or none for no output at all.
  explicit TerminalProgress(std::FILE* terminal) : terminal_(terminal) {}

  void Begin(std::string_view stage, uint64_t total) override;
  void Advance(uint64_t amount) override;
  void End() override;

 private:
  void Show();

  std::FILE* terminal_;
  std::string stage_;
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  int shown_ = -1;  // the percentage on screen
};

}  // namespace sfx
