// Rebuilding the members of a solid block beside copying the same new files, in one run: forty
// modules of about 380 KB cut from the host's shared libraries, each changed as a new release
// changes code (8 KB of it new), in one block whose window (the old and the new versions
// together) is about 30 MB. Each side runs in a fresh process of its own and reports its time
// and its peak resident set: the rebuild reads every old module into the window, decodes the
// block and writes each new module out of it; the copy reads each new module and writes it out.
// Both are timed twice: written into the page cache only, and flushed to the disk as the
// installer does before it moves a new file into place.
// Goal: the block's rebuild takes at most 2 times the copy.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "authoring/codec/block_encode.h"
#include "bench_programs.h"
#include "codec/block_data.h"

namespace {

using namespace sfx::bench;

constexpr std::size_t kModules = 40;
constexpr std::size_t kModuleSize = 380u << 10;
constexpr std::size_t kAddedCode = 8u << 10;  // new code in each new module
constexpr int kRounds = 3;

void WriteOut(const fs::path& path, std::span<const uint8_t> bytes, bool flush) {
  const int out = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) Fail("open");
  for (std::size_t at = 0; at < bytes.size(); at += 1 << 20) {
    const std::size_t piece = std::min<std::size_t>(1 << 20, bytes.size() - at);
    if (write(out, bytes.data() + at, piece) != static_cast<ssize_t>(piece)) Fail("write");
  }
  if (flush && fsync(out) != 0) Fail("fsync");
  close(out);
}

// In the measuring process: rebuilds the block's members (or, without a block, copies the new
// modules) into Out and prints "SECONDS PEAK_KB".
int Measure(const fs::path& work, bool block, bool flush) {
  const std::vector<uint8_t> data = block ? ReadFile(work / "block.bin") : std::vector<uint8_t>();
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    if (block) {
      const sfx::BlockData read = sfx::ReadBlockData(data);
      std::vector<uint8_t> window(read.OldSize + read.NewSize);
      std::size_t at = 0;
      for (std::size_t i = 0; i < kModules; ++i) {
        const std::vector<uint8_t> old = ReadFile(work / ("old" + std::to_string(i)));
        std::copy(old.begin(), old.end(), window.begin() + static_cast<std::ptrdiff_t>(at));
        at += old.size();
      }
      sfx::DecodeBlock(read, window);
      for (std::size_t i = 0; i < kModules; ++i) {
        WriteOut(work / ("out" + std::to_string(i)),
                 std::span<const uint8_t>(window).subspan(sfx::NewOffsetOf(read, i), read.Members[i].NewSize), flush);
      }
    } else {
      for (std::size_t i = 0; i < kModules; ++i) {
        WriteOut(work / ("out" + std::to_string(i)), ReadFile(work / ("new" + std::to_string(i))), flush);
      }
    }
    best = std::min(best, Seconds(start));
  }
  std::printf("%.6f %ld\n", best, PeakResidentKb());
  return 0;
}

Measured Run(const std::string& self, const fs::path& work, bool block, bool flush) {
  const std::string command = "'" + self + "' --measure '" + work.string() + "' " + (block ? "block" : "copy") + " " +
                              (flush ? "flush" : "cache");
  return MeasureIn(command);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--measure") {
    return Measure(argv[2], std::string(argv[3]) == "block", std::string(argv[4]) == "flush");
  }
  const fs::path work = fs::temp_directory_path() / ("sfx-block-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  const std::string self = fs::read_symlink("/proc/self/exe").string();

  // One module's worth more: code that no old module has, which the new versions add.
  const std::vector<uint8_t> all = OldProgram((kModules + 1) * kModuleSize);
  const auto added = all.begin() + static_cast<std::ptrdiff_t>(kModules * kModuleSize);
  std::vector<std::vector<uint8_t>> old(kModules), fresh(kModules);
  std::vector<sfx::BlockSource> sources;
  for (std::size_t i = 0; i < kModules; ++i) {
    old[i].assign(all.begin() + static_cast<std::ptrdiff_t>(i * kModuleSize),
                  all.begin() + static_cast<std::ptrdiff_t>((i + 1) * kModuleSize));
    fresh[i] = NextRelease(old[i]);
    const auto code = added + static_cast<std::ptrdiff_t>(i * kAddedCode % (kModuleSize - kAddedCode));
    fresh[i].insert(fresh[i].begin() + static_cast<std::ptrdiff_t>(fresh[i].size() / 2), code, code + kAddedCode);
    WriteFile(work / ("old" + std::to_string(i)), old[i]);
    WriteFile(work / ("new" + std::to_string(i)), fresh[i]);
    sources.push_back({.Item = static_cast<uint32_t>(i), .Old = old[i], .New = fresh[i]});
  }
  const auto encode_start = std::chrono::steady_clock::now();
  const std::vector<uint8_t> block = *sfx::EncodeBlock(sources);
  const double encode_seconds = Seconds(encode_start);
  WriteFile(work / "block.bin", block);
  const sfx::BlockData read = sfx::ReadBlockData(block);

  Measured copy[2], rebuild[2];
  for (bool flush : {false, true}) {
    copy[flush] = Run(self, work, false, flush);
    rebuild[flush] = Run(self, work, true, flush);
  }
  for (std::size_t i = 0; i < kModules; ++i) {
    if (ReadFile(work / ("out" + std::to_string(i))) != fresh[i]) {
      std::fprintf(stderr, "module %zu: the rebuilt file differs\n", i);
      return 1;
    }
  }
  std::printf("block apply: %zu modules, %.1f MB new from %.1f MB old (window %.1f MB), block %zu bytes (made in %.1f s)\n"
              "  copying the new modules: %.1f ms in the page cache, %.1f ms flushed (peak %ld MB)\n"
              "  rebuilding them: %.2f x the copy in the page cache, %.2f x flushed (goal: at most 2); peak %ld MB\n",
              kModules, read.NewSize / 1048576.0, read.OldSize / 1048576.0, (read.OldSize + read.NewSize) / 1048576.0,
              block.size(), encode_seconds, copy[0].Seconds * 1000, copy[1].Seconds * 1000, copy[0].PeakKb / 1024,
              rebuild[0].Seconds / copy[0].Seconds, rebuild[1].Seconds / copy[1].Seconds, rebuild[0].PeakKb / 1024);
  fs::remove_all(work);
  return 0;
}
