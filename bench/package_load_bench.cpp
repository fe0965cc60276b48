// Package load: throughput and peak memory for a large package, loaded the way the installer
// loads it (the package mapped read-only, as the resource lies in the mapped image, and read
// through a ByteReader on the mapping), side by side with a loader that first copies the
// whole stream into a buffer of its own. Each load runs in a forked child, so that each peak
// is that load's own.
//   package_load_bench [SIZE_MB [ITEMS]]         measure (default 256 MB over 4 items)
//   package_load_bench --write PATH SIZE_MB ITEMS  only write such a package (scripts/bench)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "authoring/package_writer.h"
#include "base/byte_writer.h"
#include "base/error.h"
#include "package/lame_ini.h"
#include "package/update_file.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// The package is written piece by piece: the item data never sits in memory as a whole.
void WriteValues(std::ofstream& out, const std::vector<sfx::IniValue>& values) {
  sfx::ByteWriter w;
  for (const auto& value : values) {
    w.WriteCountedString(value.Key);
    w.WriteI32(value.Type);
    w.WriteBytes(value.Payload);
  }
  out.write(reinterpret_cast<const char*>(w.Bytes().data()), static_cast<std::streamsize>(w.Size()));
}

void WriteCounted(std::ofstream& out, std::string_view text, int32_t count) {
  sfx::ByteWriter w;
  w.WriteCountedString(text);
  w.WriteI32(count);
  out.write(reinterpret_cast<const char*>(w.Bytes().data()), static_cast<std::streamsize>(w.Size()));
}

void WriteLargePackage(const std::string& path, uint64_t size, int items) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw sfx::Error("cannot write " + path);
  {
    sfx::ByteWriter head;
    head.WriteCountedString("cFg");
    head.WriteI32(1);
    head.WriteI32(items + 1);
    out.write(reinterpret_cast<const char*>(head.Bytes().data()), static_cast<std::streamsize>(head.Size()));
  }
  const std::vector<sfx::IniValue> settings = {sfx::StrValue("ProjectName", "Large package"), sfx::IntValue("Language", 1),
                                               sfx::IntValue("FileCount", items)};
  WriteCounted(out, "_Initialize_", static_cast<int32_t>(settings.size()));
  WriteValues(out, settings);
  std::vector<uint8_t> chunk(4 * kMiB);
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < items; ++i) {
    const uint64_t item_size = size / static_cast<uint64_t>(items);
    const std::vector<sfx::IniValue> values = {sfx::StrValue("OriginName", "part" + std::to_string(i) + ".bin"),
                                               sfx::IntValue("Action", sfx::ActionReplaceFile),
                                               sfx::IntValue("DataSize", static_cast<int32_t>(item_size))};
    WriteCounted(out, "UpdateItem" + std::to_string(i), static_cast<int32_t>(values.size() + 1));
    WriteValues(out, values);
    WriteCounted(out, "Data", sfx::lvBlob);
    sfx::ByteWriter blob_size;
    blob_size.WriteI32(static_cast<int32_t>(item_size));
    out.write(reinterpret_cast<const char*>(blob_size.Bytes().data()), 4);
    for (uint64_t left = item_size; left > 0;) {
      const auto n = static_cast<std::size_t>(std::min<uint64_t>(left, chunk.size()));
      for (std::size_t k = 0; k + 8 <= n; k += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(chunk.data() + k, &state, 8);
      }
      out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(n));
      left -= n;
    }
  }
  out.close();
  if (!out) throw sfx::Error("cannot write " + path);
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

struct LoadResult {
  double seconds = 0;
  long peak_growth_kb = 0;  // VmHWM after the load minus VmRSS before it
  uint64_t loaded_bytes = 0;
  char error[160] = {};
};

class Mapping {
 public:
  explicit Mapping(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY);
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0) throw sfx::Error("cannot open " + path);
    size_ = static_cast<std::size_t>(st.st_size);
    data_ = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (data_ == MAP_FAILED) throw sfx::Error("cannot map " + path);
  }
  ~Mapping() {
    if (data_ != MAP_FAILED) munmap(data_, size_);
    if (fd_ >= 0) close(fd_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  std::span<const uint8_t> Bytes() const { return {static_cast<const uint8_t*>(data_), size_}; }

 private:
  int fd_ = -1;
  void* data_ = MAP_FAILED;
  std::size_t size_ = 0;
};

enum class Loader { InPlace, CopyFirst };

LoadResult LoadOnce(const std::string& path, Loader loader) {
  LoadResult result;
  Mapping mapping(path);
  const long before_kb = StatusKb("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  sfx::TUpdateFile update;
  if (loader == Loader::InPlace) {
    sfx::ByteReader stream(mapping.Bytes());
    update.LoadFromStream(stream);
  } else {
    // The baseline: the whole stream copied into memory first, then loaded from the copy.
    std::vector<uint8_t> copy(mapping.Bytes().begin(), mapping.Bytes().end());
    sfx::ByteReader stream(copy);
    update.LoadFromStream(stream);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peak_growth_kb = StatusKb("VmHWM:") - before_kb;
  for (const auto& item : update.Items) result.loaded_bytes += item.Data.size();
  return result;
}

LoadResult LoadInChild(const std::string& path, Loader loader) {
  int fds[2];
  if (pipe(fds) != 0) throw sfx::Error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    LoadResult result;
    try {
      result = LoadOnce(path, loader);
    } catch (const std::exception& failure) {
      std::snprintf(result.error, sizeof(result.error), "%s", failure.what());
    }
    const ssize_t written = write(fds[1], &result, sizeof(result));
    _exit(written == static_cast<ssize_t>(sizeof(result)) ? 0 : 1);
  }
  close(fds[1]);
  LoadResult result;
  if (child < 0 || read(fds[0], &result, sizeof(result)) != static_cast<ssize_t>(sizeof(result))) {
    std::snprintf(result.error, sizeof(result.error), "the child reported nothing");
  }
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return result;
}

int Measure(uint64_t size, int items) {
  const std::string path = "/tmp/sfx-package-load-bench-" + std::to_string(getpid()) + ".bin";
  WriteLargePackage(path, size, items);
  struct stat st {};
  stat(path.c_str(), &st);
  const double package_mb = static_cast<double>(st.st_size) / kMiB;
  std::printf("package: %.1f MB, %d items\n", package_mb, items);

  constexpr int kRounds = 3;
  LoadResult best[2];
  const char* names[2] = {"in place (mapped, one copy per item)", "copy-first baseline"};
  for (int round = 0; round < kRounds; ++round) {
    for (int way = 0; way < 2; ++way) {
      LoadResult r = LoadInChild(path, way == 0 ? Loader::InPlace : Loader::CopyFirst);
      if (r.error[0] != '\0') {
        std::printf("%s: failed: %s\n", names[way], r.error);
        unlink(path.c_str());
        return 1;
      }
      if (round == 0 || r.seconds < best[way].seconds) best[way].seconds = r.seconds;
      best[way].peak_growth_kb = std::max(best[way].peak_growth_kb, r.peak_growth_kb);
      best[way].loaded_bytes = r.loaded_bytes;
    }
  }
  unlink(path.c_str());

  std::printf("%-40s %10s %12s %12s %14s\n", "loader (best of 3 runs)", "time s", "MB/s", "peak MB", "peak/package");
  for (int way = 0; way < 2; ++way) {
    const double peak_mb = static_cast<double>(best[way].peak_growth_kb) / 1024;
    std::printf("%-40s %10.3f %12.0f %12.1f %14.2f\n", names[way], best[way].seconds, package_mb / best[way].seconds,
                peak_mb, peak_mb / package_mb);
  }
  std::printf("item data loaded: %.1f MB\n", static_cast<double>(best[0].loaded_bytes) / kMiB);
  std::printf("ratios, in place vs copy-first: time %.2f, peak memory %.2f\n", best[0].seconds / best[1].seconds,
              static_cast<double>(best[0].peak_growth_kb) / static_cast<double>(best[1].peak_growth_kb));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 5 && std::string(argv[1]) == "--write") {
      WriteLargePackage(argv[2], std::strtoull(argv[3], nullptr, 10) * kMiB, std::atoi(argv[4]));
      return 0;
    }
    const uint64_t size_mb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
    const int items = argc > 2 ? std::atoi(argv[2]) : 4;
    if (size_mb == 0 || items <= 0 || size_mb * kMiB / static_cast<uint64_t>(items) > 0x7FFFFFFF) {
      std::fprintf(stderr, "usage: package_load_bench [SIZE_MB [ITEMS]] | --write PATH SIZE_MB ITEMS\n");
      return 2;
    }
    return Measure(size_mb * kMiB, items);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "package_load_bench: %s\n", failure.what());
    return 1;
  }
}
