// Package load, measured two ways in one run. Every load runs in a new process, as the
// installer's one load does: with a fresh heap, its memory touched for the first time.
// 1. Growth with the item count: packages of 1,000 and 20,000 small items; the time per item
//    of each and their ratio. A load that grows in proportion to the package keeps the ratio
//    near 1 (goal: at most 1.3).
// 2. Peak memory of a large package, loaded the way the installer loads it (the package
//    mapped read-only, as the resource lies in the mapped image, and read through a
//    ByteReader on the mapping), then every item's data read once as the update run reads
//    it; side by side with a loader that first copies the whole stream into a buffer of its
//    own. Goal: the in-place peak at most 1.1 times the package plus a few MB.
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

#include "authoring/manifest/update_source.h"
#include "authoring/package/package_writer.h"
#include "authoring/platform/file_io.h"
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
  uint64_t items = 0;
  uint64_t loaded_bytes = 0;
  uint64_t checksum = 0;  // keeps the reading of the data from being optimised away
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

// A package of Count small items, each with every key an item has and 64 bytes of data.
void WriteSmallItemPackage(const std::string& path, int count) {
  sfx::UpdateSource update;
  update.ProjectName = "Many items";
  update.DefaultDir = "$PATH$\\Product";
  for (int i = 0; i < count; ++i) {
    const std::string name = "file" + std::to_string(i) + ".dat";
    update.Items.push_back({.OriginName = name, .UpdateName = name, .Path = "data\\" + std::to_string(i % 50),
                            .Action = sfx::ActionReplaceFile, .Data = std::vector<uint8_t>(64, static_cast<uint8_t>(i)),
                            .CheckSize = 1, .Size = 64, .CRC = i});
  }
  sfx::WriteWholeFile(path, sfx::WriteIni(sfx::PackageIni(update)));
}

enum class Loader { InPlace, CopyFirst };
constexpr const char* kLoaderArgument[2] = {"in-place", "copy-first"};

// One load in this process (started for it): the time of the load, then the peak memory once
// every item's data has been read.
LoadResult LoadOnce(const std::string& path, Loader loader) {
  LoadResult result;
  Mapping mapping(path);
  const long before_kb = StatusKb("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  // The baseline: the whole stream copied into memory first, then loaded from the copy,
  // which the items then view.
  std::vector<uint8_t> copy;
  if (loader == Loader::CopyFirst) copy.assign(mapping.Bytes().begin(), mapping.Bytes().end());
  sfx::TUpdateFile update;
  sfx::ByteReader stream(loader == Loader::InPlace ? mapping.Bytes() : std::span<const uint8_t>(copy));
  update.LoadFromStream(stream);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The update run reads every item's data once (writes it to a file, applies it): where the
  // data stays in the package, that brings the package's pages in, as the mapped image of
  // the installer holds them.
  for (const auto& item : update.Items) {
    for (uint8_t byte : item.Data) result.checksum += byte;
    result.loaded_bytes += item.Data.size();
  }
  result.items = update.Items.size();
  result.peak_growth_kb = StatusKb("VmHWM:") - before_kb;
  return result;
}

// Runs this program again as "--load LOADER PATH", so that the load gets a process of its
// own, and reads its result from the new process's standard output.
LoadResult LoadInNewProcess(const std::string& path, Loader loader) {
  LoadResult result;
  int fds[2];
  if (pipe(fds) != 0) throw sfx::Error("pipe failed");
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    const char* arguments[] = {"package_load_bench", "--load", kLoaderArgument[static_cast<int>(loader)], path.c_str(),
                               nullptr};
    execv("/proc/self/exe", const_cast<char* const*>(arguments));
    _exit(127);
  }
  close(fds[1]);
  if (child < 0 || read(fds[0], &result, sizeof(result)) != static_cast<ssize_t>(sizeof(result))) {
    std::snprintf(result.error, sizeof(result.error), "the load reported nothing");
  }
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return result;
}

int RunLoad(const std::string& loader, const std::string& path) {
  LoadResult result;
  try {
    result = LoadOnce(path, loader == kLoaderArgument[0] ? Loader::InPlace : Loader::CopyFirst);
  } catch (const std::exception& failure) {
    std::snprintf(result.error, sizeof(result.error), "%s", failure.what());
  }
  return write(STDOUT_FILENO, &result, sizeof(result)) == static_cast<ssize_t>(sizeof(result)) ? 0 : 1;
}

std::string TempPath(const char* what) {
  return "/tmp/sfx-package-load-bench-" + std::to_string(getpid()) + "-" + what + ".bin";
}

double FileMb(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return static_cast<double>(st.st_size) / kMiB;
}

int MeasureItemCount() {
  constexpr int kCounts[2] = {1000, 20000};
  constexpr int kRounds = 11;
  std::string paths[2];
  double best[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    paths[k] = TempPath(std::to_string(kCounts[k]).c_str());
    WriteSmallItemPackage(paths[k], kCounts[k]);
  }
  int status = 0;
  // The two sizes take turns, so that a busy moment of the machine falls on both alike.
  for (int round = 0; round < kRounds && status == 0; ++round) {
    for (int k = 0; k < 2; ++k) {
      const LoadResult r = LoadInNewProcess(paths[k], Loader::InPlace);
      if (r.error[0] != '\0' || r.items != static_cast<uint64_t>(kCounts[k])) {
        std::printf("%d items: failed: %s\n", kCounts[k], r.error[0] != '\0' ? r.error : "wrong item count");
        status = 1;
        break;
      }
      if (round == 0 || r.seconds < best[k]) best[k] = r.seconds;
    }
  }
  if (status == 0) {
    std::printf("== growth with the item count: small items, each load in a new process, best of %d\n", kRounds);
    std::printf("%6s %12s %14s %14s\n", "items", "package MB", "ms per load", "us per item");
    for (int k = 0; k < 2; ++k) {
      std::printf("%6d %12.2f %14.2f %14.3f\n", kCounts[k], FileMb(paths[k]), best[k] * 1e3, best[k] / kCounts[k] * 1e6);
    }
    std::printf("ratio, time per item of %d items vs %d: %.2f (goal: at most 1.30)\n\n", kCounts[1], kCounts[0],
                (best[1] / kCounts[1]) / (best[0] / kCounts[0]));
  }
  for (const auto& path : paths) unlink(path.c_str());
  return status;
}

int MeasurePeak(uint64_t size, int items) {
  const std::string path = TempPath("large");
  WriteLargePackage(path, size, items);
  const double package_mb = FileMb(path);

  constexpr int kRounds = 3;
  LoadResult best[2];
  const char* names[2] = {"in place (mapped, items view it)", "copy-first baseline"};
  for (int round = 0; round < kRounds; ++round) {
    for (int way = 0; way < 2; ++way) {
      LoadResult r = LoadInNewProcess(path, way == 0 ? Loader::InPlace : Loader::CopyFirst);
      if (r.error[0] != '\0') {
        std::printf("%s: failed: %s\n", names[way], r.error);
        unlink(path.c_str());
        return 1;
      }
      if (round == 0 || r.seconds < best[way].seconds) best[way].seconds = r.seconds;
      best[way].peak_growth_kb = std::max(best[way].peak_growth_kb, r.peak_growth_kb);
      best[way].loaded_bytes = r.loaded_bytes;
      best[way].checksum = r.checksum;
    }
  }
  unlink(path.c_str());

  std::printf("== peak memory: package of %.1f MB over %d items, best of %d\n", package_mb, items, kRounds);
  std::printf("%-36s %10s %12s %12s %14s\n", "loader", "time s", "MB/s", "peak MB", "peak/package");
  for (int way = 0; way < 2; ++way) {
    const double peak_mb = static_cast<double>(best[way].peak_growth_kb) / 1024;
    std::printf("%-36s %10.3f %12.0f %12.1f %14.2f\n", names[way], best[way].seconds, package_mb / best[way].seconds,
                peak_mb, peak_mb / package_mb);
  }
  std::printf("item data loaded and read: %.1f MB (checksums %s)\n", static_cast<double>(best[0].loaded_bytes) / kMiB,
              best[0].checksum == best[1].checksum ? "equal" : "DIFFER");
  std::printf("ratios, in place vs copy-first: time %.2f, peak memory %.2f\n", best[0].seconds / best[1].seconds,
              static_cast<double>(best[0].peak_growth_kb) / static_cast<double>(best[1].peak_growth_kb));
  std::printf("peak / package, in place: %.2f (goal: at most 1.10 plus a few MB)\n",
              static_cast<double>(best[0].peak_growth_kb) / 1024 / package_mb);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "--load") return RunLoad(argv[2], argv[3]);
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
    const int status = MeasureItemCount();
    return MeasurePeak(size_mb * kMiB, items) | status;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "package_load_bench: %s\n", failure.what());
    return 1;
  }
}
