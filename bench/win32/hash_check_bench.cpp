// The cost of an item's content check: hashing a file with the system's SHA-256, as the
// update run does before and after a change, beside reading the same file in the same pieces
// without hashing it. Both are measured in turns, several times over, in one run; the best
// time of each is compared, so that a slow turn of the machine counts against neither.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/unique_handle_win32.h"
#include "bench_clock.h"
#include "bench_file.h"
#include "driver/driver.h"
#include "engine/content_hash_win32.h"

namespace {

constexpr std::size_t kFileSize = std::size_t{64} << 20;
constexpr DWORD kPiece = 1 << 20;  // as the file hash reads
constexpr int kTurns = 5;

// Reads the whole file in pieces; returns a byte of it so that the reads cannot be dropped.
unsigned ReadWhole(const std::string& path) {
  sfx::UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  std::vector<uint8_t> buffer(kPiece);
  unsigned mix = 0;
  DWORD read = 0;
  while (ReadFile(file.Get(), buffer.data(), kPiece, &read, nullptr) && read != 0) mix += buffer[read - 1];
  return mix;
}

}  // namespace

int main() {
  sfx::test::TempFolder folder;
  const std::string path = folder.File("program.bin");
  WriteBenchFile(path, kFileSize);

  double best_read = 1e30;
  double best_hash = 1e30;
  unsigned mix = ReadWhole(path);  // warms the cache: both sides then read from memory
  for (int turn = 0; turn < kTurns; ++turn) {
    double start = NowMs();
    mix += ReadWhole(path);
    best_read = std::min(best_read, NowMs() - start);
    start = NowMs();
    mix += sfx::Sha256OfFile(sfx::test::Wide(path))[0];
    best_hash = std::min(best_hash, NowMs() - start);
  }
  const double mb = static_cast<double>(kFileSize) / (1 << 20);
  std::printf("reading a %.0f MB file:           %.1f ms (%.0f MB/s)\n", mb, best_read, mb * 1000 / best_read);
  std::printf("hashing it with the system's SHA-256: %.1f ms (%.0f MB/s)\n", best_hash, mb * 1000 / best_hash);
  std::printf("hash check / read: %.2f (goal: at most 1.2; both read the file from the system's cache)   [%u]\n",
              best_hash / best_read, mix & 1);
  return 0;
}
