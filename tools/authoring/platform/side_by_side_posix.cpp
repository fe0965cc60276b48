/*
 * Runs the pieces on up to one thread per processor, each thread taking the next unclaimed index
 * from a shared counter.
 */
#include "authoring/platform/side_by_side.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace sfx {

void RunSideBySide(const std::vector<std::function<void()>>& work) {
  std::vector<std::exception_ptr> failures(work.size());
  std::atomic<std::size_t> next = 0;
  const auto worker = [&] {
    // The atomic increment gives each index to exactly one thread, and each failure goes to its
    // own slot, so no lock is needed.
    for (std::size_t i = next++; i < work.size(); i = next++) {
      try {
        work[i]();
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  // With no pieces, Threads is 0, no helper starts and the calling worker returns at once.
  const std::size_t threads = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), work.size());
  std::vector<std::thread> helpers;
  for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(worker);
  // The calling thread is one of the workers.
  worker();
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace sfx
