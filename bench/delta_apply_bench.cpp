// Rebuilding a program from its delta, beside copying the file, in one run: the old version is
// made of the host's own shared libraries, the new one moves and changes code in it as a new
// release does. Each delta method is measured on the largest program sfxpack makes it for: the
// copy-add delta on a 30 MB program, the LZMA delta on one of about 16 MB (sfxpack makes those
// only while the old and the new file together are at most 32 MB). Each rebuild runs in a fresh
// process of its own, which maps the old file, streams the new one to disk and reports its time
// and its peak resident set; the copy reads the old file and writes it out the same way. Both
// are timed twice: written into the page cache only, and flushed to the disk as the installer
// does before it moves a new file into place.
// Goal: rebuilding a 30 MB program takes at most 2 times the copy. Such a program travels as a
// copy-add delta; the LZMA delta's ratio, some 3 to 6, is shown for what it costs where it is made.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "authoring/codec/delta_encode.h"
#include "bench_programs.h"
#include "codec/delta_data.h"

namespace {

using namespace sfx::bench;
namespace fs = std::filesystem;

constexpr std::size_t kLargeProgram = 30u << 20;
constexpr int kRounds = 3;

struct MappedFile {
  explicit MappedFile(const char* path) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) Fail("open");
    struct stat info {};
    if (fstat(fd, &info) != 0) Fail("fstat");
    size = static_cast<std::size_t>(info.st_size);
    bytes = static_cast<const uint8_t*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
    if (bytes == MAP_FAILED) Fail("mmap");
    close(fd);
  }
  ~MappedFile() { munmap(const_cast<uint8_t*>(bytes), size); }
  std::span<const uint8_t> View() const { return {bytes, size}; }
  const uint8_t* bytes;
  std::size_t size = 0;
};

// In the measuring process: rebuilds (or, without a delta, copies) and prints
// "SECONDS PEAK_KB". Each round writes a new output file, as the installer does.
int Measure(const char* old_path, const char* delta_path, uint64_t new_size, const char* out_path, bool flush) {
  const MappedFile old(old_path);
  const std::vector<uint8_t> delta = delta_path[0] == '\0' ? std::vector<uint8_t>() : ReadFile(delta_path);
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    std::remove(out_path);
    const auto start = std::chrono::steady_clock::now();
    const int out = open(out_path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (out < 0) Fail("open");
    const auto write_piece = [&](std::span<const uint8_t> piece) {
      if (write(out, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) Fail("write");
    };
    if (delta.empty()) {
      // A copy as the installer writes a replacement: in pieces of 1 MB.
      for (std::size_t at = 0; at < old.size; at += 1 << 20) write_piece(old.View().subspan(at, std::min<std::size_t>(1 << 20, old.size - at)));
    } else {
      sfx::ApplyDelta(old.View(), delta, new_size, write_piece);
    }
    if (flush && fsync(out) != 0) Fail("fsync");
    close(out);
    best = std::min(best, Seconds(start));
  }
  std::printf("%.6f %ld\n", best, PeakResidentKb());
  return 0;
}

Measured Run(const std::string& self, const fs::path& old, const std::string& delta, uint64_t new_size, const fs::path& out,
             bool flush) {
  const std::string command = "'" + self + "' --measure '" + old.string() + "' '" + delta + "' " + std::to_string(new_size) +
                              " '" + out.string() + "' " + (flush ? "flush" : "cache");
  return MeasureIn(command);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "--measure") {
    return Measure(argv[2], argv[3], std::stoull(argv[4]), argv[5], std::string(argv[6]) == "flush");
  }
  const fs::path work = fs::temp_directory_path() / ("sfx-delta-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  const std::string self = fs::read_symlink("/proc/self/exe").string();

  // The largest program each method is made for: copy-add takes any; the LZMA delta's old and
  // new file together must fit its limit, so its new version ends where they reach it.
  const std::vector<uint8_t> large = OldProgram(kLargeProgram);
  const std::vector<uint8_t> lzma_old = OldProgram(sfx::kLargestLzmaDeltaFiles / 2 - (256u << 10));
  std::vector<uint8_t> lzma_new = NextRelease(lzma_old);
  lzma_new.resize(std::min<std::size_t>(lzma_new.size(), sfx::kLargestLzmaDeltaFiles - lzma_old.size()));
  struct Case {
    uint8_t Method;
    const char* Why;
    const char* Goal;
    const std::vector<uint8_t>& Old;
    std::vector<uint8_t> Fresh;
  };
  const Case cases[] = {
      {sfx::kDeltaCopyAdd, "it takes programs of any size", "goal: at most 2", large, NextRelease(large)},
      {sfx::kDeltaLzmaAfterOld, "the largest sfxpack makes it for: both files at most 32 MB",
       "no goal: a program of 30 MB travels as copy-add", lzma_old, lzma_new}};
  for (const Case& c : cases) {
    const std::string name(sfx::DeltaMethodNameOf(c.Method));
    WriteFile(work / "old.bin", c.Old);
    Measured copy[2];
    for (bool flush : {false, true}) copy[flush] = Run(self, work / "old.bin", "", c.Old.size(), work / "out.bin", flush);
    std::printf("delta apply, %s (%s): a %.1f MB program from a %.1f MB one; copying it takes %.1f ms in the page "
                "cache, %.1f ms flushed (peak %ld MB)\n",
                name.c_str(), c.Why, c.Fresh.size() / 1048576.0, c.Old.size() / 1048576.0, copy[0].Seconds * 1000,
                copy[1].Seconds * 1000, copy[0].PeakKb / 1024);
    const auto encode_start = std::chrono::steady_clock::now();
    const std::optional<std::vector<uint8_t>> delta = sfx::MakeDelta(c.Old, c.Fresh, c.Method);
    if (!delta) {
      std::fprintf(stderr, "%s does not take files of these sizes\n", name.c_str());
      return 1;
    }
    const double encode_seconds = Seconds(encode_start);
    WriteFile(work / "delta.bin", *delta);
    Measured apply[2];
    for (bool flush : {false, true}) {
      apply[flush] = Run(self, work / "old.bin", (work / "delta.bin").string(), c.Fresh.size(), work / "out.bin", flush);
    }
    if (ReadFile(work / "out.bin") != c.Fresh) {
      std::fprintf(stderr, "%s: the rebuilt file differs\n", name.c_str());
      return 1;
    }
    std::printf("  %-8s delta %zu bytes (made in %.1f s); rebuilding: %.2f x the copy in the page cache, %.2f x "
                "flushed (%s); peak %ld MB\n",
                name.c_str(), delta->size(), encode_seconds, apply[0].Seconds / copy[0].Seconds,
                apply[1].Seconds / copy[1].Seconds, c.Goal, apply[0].PeakKb / 1024);
  }
  fs::remove_all(work);
  return 0;
}
