// Pieces of work run side by side: every piece runs to its end even when others fail, and the
// first failure in the order given is the one raised.
#include <gtest/gtest.h>

#include <atomic>

#include "authoring/platform/side_by_side.h"
#include "common/failure_message.h"

namespace sfx {
namespace {

TEST(SideBySide, EveryPieceRunsAndTheFirstFailureIsRaised) {
  std::atomic<int> ran = 0;
  std::vector<std::function<void()>> work;
  for (int i = 0; i < 6; ++i) {
    work.push_back([&ran, i] {
      ++ran;
      if (i == 2 || i == 4) throw Error("piece " + std::to_string(i));
    });
  }
  EXPECT_EQ(FailureMessage([&] { RunSideBySide(work); }), "piece 2");
  EXPECT_EQ(ran, 6);
  EXPECT_EQ(FailureMessage([&] { RunSideBySide({}); }), "");
}

}  // namespace
}  // namespace sfx
