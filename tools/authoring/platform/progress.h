#pragma once
// How far a long piece of work has come (reading hundreds of megabytes, comparing large
// folders, writing an installer). The work names each stage with its total, then reports its
// steps; the default does nothing, for callers that show nothing.
#include <cstdint>
#include <string_view>

namespace sfx {

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void Begin(std::string_view /*stage*/, uint64_t /*total*/) {}
  virtual void Advance(uint64_t /*amount*/) {}
  virtual void End() {}
};

// Begins a stage and ends it when the scope is left, on every path.
class ProgressStage {
 public:
  ProgressStage(Progress& progress, std::string_view stage, uint64_t total) : progress_(progress) {
    progress_.Begin(stage, total);
  }
  ~ProgressStage() { progress_.End(); }
  ProgressStage(const ProgressStage&) = delete;
  ProgressStage& operator=(const ProgressStage&) = delete;

 private:
  Progress& progress_;
};

}  // namespace sfx
