// The cost of a byte patch made on a copy, as an all-or-nothing run prepares it: the installer's
// own BytePatchedCopy of a 64 MB file, beside the system's copy of the same file flushed to the
// disk, which is the least a new file of that content can cost. Both are measured in turns,
// several times over, in one run; the best time of each is compared.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "authoring/codec/patch_writer.h"
#include "base/unique_handle_win32.h"
#include "bench_clock.h"
#include "bench_file.h"
#include "driver/driver.h"
#include "engine/contained_target_win32.h"
#include "engine/patched_copy_win32.h"
#include "package/update_file.h"

namespace {

constexpr std::size_t kFileSize = std::size_t{64} << 20;
constexpr int kRecords = 10000;
constexpr int kTurns = 5;

void CopyAndFlush(const std::string& from, const std::string& to) {
  DeleteFileA(to.c_str());
  if (!CopyFileA(from.c_str(), to.c_str(), TRUE)) std::abort();
  sfx::UniqueHandle copy(CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!copy || !FlushFileBuffers(copy.Get())) std::abort();
}

}  // namespace

int main() {
  sfx::test::TempFolder folder;
  const std::string path = folder.File("program.bin");
  WriteBenchFile(path, kFileSize);

  // Scattered records of a few bytes each, as a compiler's changes to a program give them.
  sfx::BytePatchSource source{.NewLength = static_cast<int32_t>(kFileSize), .PatchMode = 1};
  uint32_t seed = 2024;
  for (int i = 0; i < kRecords; ++i) {
    seed = seed * 1664525u + 1013904223u;
    source.Records.push_back({.Offset = static_cast<int32_t>(seed % (kFileSize - 16)), .Bytes = {1, 2, 3, 4}});
  }
  const std::vector<uint8_t> data = sfx::WriteBytePatch(source);
  const sfx::TFileItem item{.OriginName = "program.bin", .Action = sfx::ActionBytePatch, .Data = data,
                            .DataSize = static_cast<int32_t>(data.size())};

  double best_copy = 1e30;
  double best_staged = 1e30;
  CopyAndFlush(path, folder.File("copy.bin"));  // warms the cache: both sides then read from memory
  for (int turn = 0; turn < kTurns; ++turn) {
    double start = NowMs();
    CopyAndFlush(path, folder.File("copy.bin"));
    best_copy = std::min(best_copy, NowMs() - start);
    start = NowMs();
    {
      const sfx::ContainedTarget target(sfx::test::Wide(folder.Path()), sfx::test::Wide(path));
      const std::unique_ptr<sfx::NewFileBeside> copy = sfx::BytePatchedCopy(target, item);
    }  // the copy of ours is removed with it
    best_staged = std::min(best_staged, NowMs() - start);
  }
  const double mb = static_cast<double>(kFileSize) / (1 << 20);
  std::printf("copying a %.0f MB file with the system, flushed:    %.1f ms\n", mb, best_copy);
  std::printf("a patched copy of it (%d records of 4 bytes), flushed: %.1f ms\n", kRecords, best_staged);
  std::printf("staged byte patch / copy: %.2f (goal: at most 1.5)\n", best_staged / best_copy);
  return 0;
}
