#pragma once
// What the benchmarks that rebuild programs share: files read and written whole, a program made
// of the host's own shared libraries and its next release, the time since a moment and the
// process's peak resident set.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace sfx::bench {

namespace fs = std::filesystem;

[[noreturn]] inline void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

inline std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Real machine code: the host's shared libraries, one after another, Size bytes of them.
inline std::vector<uint8_t> OldProgram(std::size_t size) {
  std::vector<uint8_t> program;
  for (const auto& entry : fs::directory_iterator("/usr/lib/x86_64-linux-gnu")) {
    if (program.size() >= size) break;
    if (!entry.is_regular_file() || entry.path().string().find(".so") == std::string::npos) continue;
    const std::vector<uint8_t> library = ReadFile(entry.path());
    program.insert(program.end(), library.begin(), library.end());
  }
  if (program.size() < size) {
    std::fprintf(stderr, "not enough shared libraries for a %.0f MB program\n", size / 1048576.0);
    std::exit(1);
  }
  program.resize(size);
  return program;
}

// The next release: blocks of new code inserted (moving all after them), others dropped, and
// scattered bytes changed, as relocated addresses are.
inline std::vector<uint8_t> NextRelease(const std::vector<uint8_t>& old) {
  std::vector<uint8_t> fresh;
  std::mt19937 random(42);
  std::size_t at = 0;
  while (at < old.size()) {
    const std::size_t run = std::min<std::size_t>(old.size() - at, 200000 + random() % 400000);
    fresh.insert(fresh.end(), old.begin() + static_cast<std::ptrdiff_t>(at), old.begin() + static_cast<std::ptrdiff_t>(at + run));
    for (int i = 0; i < 50; ++i) fresh[fresh.size() - 1 - random() % run] ^= static_cast<uint8_t>(1 + random() % 255);
    const std::size_t from = random() % (old.size() - 5000);
    fresh.insert(fresh.end(), old.begin() + static_cast<std::ptrdiff_t>(from), old.begin() + static_cast<std::ptrdiff_t>(from + 1000 + random() % 4000));
    at += run + random() % 2000;
  }
  return fresh;
}

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

inline long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Measured {
  double Seconds = 0;
  long PeakKb = 0;
};

// Runs Command, a measuring process of its own that prints "SECONDS PEAK_KB", and reads them.
inline Measured MeasureIn(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) Fail("popen");
  Measured measured;
  if (std::fscanf(pipe, "%lf %ld", &measured.Seconds, &measured.PeakKb) != 2) std::exit(1);
  if (pclose(pipe) != 0) std::exit(1);
  return measured;
}

}  // namespace sfx::bench
