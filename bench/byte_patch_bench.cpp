// A byte patch of a million scattered single-byte records over a 64 MiB file, applied three
// ways on the same patch in one run:
//   one-by-one  one seek and one write per record, as a plain stream applier would
//   paged       the installer's way: each touched page read once and written back once
//   floor       only the reading and writing back of the touched pages, nothing else
//   flushed     paged, then the file flushed to the disk: a change in place without a record
//   undo        the installer's whole way: flushed, after writing the undo record of what it
//               overwrites to a new file and flushing it
// Goals: one-by-one / paged at least 20, paged / floor at most 1.5, undo / flushed at most 1.2.
// The file sits in the page cache, so the first figures show the cost of the system calls and
// of the work between them; the flushes write the record and the file to the disk. The file is
// flushed in both of the last two ways: once its undo record is removed, the new bytes must be
// on the disk already.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "authoring/codec/patch_writer.h"
#include "codec/byte_patch_data.h"
#include "engine/paged_writer.h"
#include "engine/undo_record.h"

namespace {

constexpr std::size_t kFileSize = 64u << 20;
constexpr int kRecords = 1000000;

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

class PosixFile : public sfx::RandomAccessFile {
 public:
  explicit PosixFile(const std::string& path) : fd_(open(path.c_str(), O_RDWR)) {
    if (fd_ < 0) Fail("open");
  }
  ~PosixFile() override { close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  uint64_t Length() override {
    struct stat info {};
    if (fstat(fd_, &info) != 0) Fail("fstat");
    return static_cast<uint64_t>(info.st_size);
  }
  void SetLength(uint64_t length) override {
    if (ftruncate(fd_, static_cast<off_t>(length)) != 0) Fail("ftruncate");
  }
  void ReadAt(uint64_t offset, std::span<uint8_t> buffer) override {
    if (pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(offset)) != static_cast<ssize_t>(buffer.size())) {
      Fail("pread");
    }
  }
  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes) override {
    if (pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)) != static_cast<ssize_t>(bytes.size())) {
      Fail("pwrite");
    }
  }
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

void WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) Fail("write");
  close(fd);
}

std::vector<uint8_t> ReadWhole(const std::string& path) {
  PosixFile file(path);
  std::vector<uint8_t> bytes(file.Length());
  file.ReadAt(0, bytes);
  return bytes;
}

template <typename Work>
double Milliseconds(Work work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const char* temp = std::getenv("TMPDIR");
  std::string base = std::string(temp ? temp : "/tmp") + "/byte_patch_bench." + std::to_string(getpid());
  std::mt19937 random(2024);
  std::vector<uint8_t> original(kFileSize);
  for (auto& b : original) b = static_cast<uint8_t>(random());

  sfx::BytePatchSource source{.NewLength = static_cast<int32_t>(kFileSize), .PatchMode = 0};
  source.Records.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    source.Records.push_back({.Offset = static_cast<int32_t>(random() % kFileSize), .Bytes = {static_cast<uint8_t>(random())}});
  }
  const std::vector<uint8_t> data = sfx::WriteBytePatch(source);
  const sfx::BytePatch patch = sfx::ParseBytePatch(data);
  std::set<uint64_t> touched;
  patch.ForEachRecord([&](const sfx::BytePatchRecord& record) { touched.insert(record.Offset / sfx::kPatchPageSize); });

  const std::string one_path = base + ".one";
  const std::string paged_path = base + ".paged";
  WriteWhole(one_path, original);
  WriteWhole(paged_path, original);

  double one_by_one = Milliseconds([&] {
    PosixFile file(one_path);
    patch.ForEachRecord([&](const sfx::BytePatchRecord& record) {
      if (lseek(file.Descriptor(), static_cast<off_t>(record.Offset), SEEK_SET) < 0) Fail("lseek");
      if (write(file.Descriptor(), record.Bytes.data(), record.Bytes.size()) != 1) Fail("write");
    });
  });

  // The fast ways run several times on the same file (the result does not change after the
  // first run); the best run counts, which favours neither side.
  constexpr int kRuns = 5;
  double paged = 1e300;
  double floor = 1e300;
  double undo = 1e300;
  double flushed = 1e300;
  uint64_t record_size = 0;
  const std::string record_path = base + ".undo";
  std::vector<uint8_t> page(sfx::kPatchPageSize);
  for (int run = 0; run < kRuns; ++run) {
    paged = std::min(paged, Milliseconds([&] {
      PosixFile file(paged_path);
      sfx::WriteRecordsPaged(file, patch);
    }));
    undo = std::min(undo, Milliseconds([&] {
      PosixFile file(paged_path);
      WriteWhole(record_path, {});
      PosixFile record(record_path);
      sfx::PagedPatch pages(patch);
      sfx::WriteUndoRecord(file, patch, pages, {}, record);
      if (fsync(record.Descriptor()) != 0) Fail("fsync");
      record_size = record.Length();
      pages.Write(file);
      if (fsync(file.Descriptor()) != 0) Fail("fsync");
    }));
    flushed = std::min(flushed, Milliseconds([&] {
      PosixFile file(paged_path);
      sfx::WriteRecordsPaged(file, patch);
      if (fsync(file.Descriptor()) != 0) Fail("fsync");
    }));
    floor = std::min(floor, Milliseconds([&] {
      PosixFile file(paged_path);
      for (uint64_t index : touched) {
        uint64_t offset = index * sfx::kPatchPageSize;
        std::span<uint8_t> bytes(page.data(), std::min<uint64_t>(sfx::kPatchPageSize, kFileSize - offset));
        file.ReadAt(offset, bytes);
        file.WriteAt(offset, bytes);
      }
    }));
  }
  const bool same = ReadWhole(one_path) == ReadWhole(paged_path);
  unlink(one_path.c_str());
  unlink(paged_path.c_str());
  unlink(record_path.c_str());

  std::printf("byte patch: %d scattered single-byte records over a %zu MiB file, %zu KiB pages (%zu touched)\n",
              kRecords, kFileSize >> 20, sfx::kPatchPageSize >> 10, touched.size());
  std::printf("  one seek and write per record   %9.1f ms\n", one_by_one);
  std::printf("  paged (best of %d)               %9.1f ms\n", kRuns, paged);
  std::printf("  floor: touched pages read+write %9.1f ms (best of %d)\n", floor, kRuns);
  std::printf("  paged, the file flushed         %9.1f ms (best of %d)\n", flushed, kRuns);
  std::printf("  flushed, with its undo record   %9.1f ms (best of %d; the record: %.1f MiB, flushed)\n", undo, kRuns,
              static_cast<double>(record_size) / (1 << 20));
  std::printf("  one-by-one / paged = %6.1fx   (goal: at least 20)\n", one_by_one / paged);
  std::printf("  paged / floor      = %6.2fx   (goal: at most 1.5)\n", paged / floor);
  std::printf("  undo / flushed     = %6.2fx   (goal: at most 1.2)\n", undo / flushed);
  std::printf("  same file after both ways: %s\n", same ? "yes" : "NO");
  return same ? 0 : 1;
}
