#include "authoring/codec/byte_diff.h"

#include <algorithm>

#include "base/byte_writer.h"
#include "base/error.h"
#include "codec/byte_patch_data.h"

namespace sfx {
namespace {

constexpr uint64_t kLargestFile = 0x7FFFFFFF;

struct Run {
  std::size_t Start = 0;
  std::size_t End = 0;  // one past the last byte
};

}  // namespace

std::vector<uint8_t> ComputeBytePatch(std::span<const uint8_t> from, std::span<const uint8_t> to) {
  if (to.size() > kLargestFile) throw Error("the new file is 2 GB or larger, too large for a byte patch");
  // What the file holds at I once its length is set: From's byte, or zero where it grew.
  const auto before = [&](std::size_t i) { return i < from.size() ? from[i] : uint8_t{0}; };

  // Each run costs its record header plus its bytes, so two runs with a gap of G equal bytes
  // are cheaper as one exactly when G is smaller than the header. Each gap's choice is
  // independent of the others, so deciding them one by one gives the smallest patch.
  std::vector<Run> runs;
  for (std::size_t i = 0; i < to.size();) {
    if (to[i] == before(i)) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < to.size() && to[end] != before(end)) ++end;
    if (!runs.empty() && i - runs.back().End < kRunRecordHeaderSize) {
      runs.back().End = end;
    } else {
      runs.push_back({i, end});
    }
    i = end;
  }

  ByteWriter out;
  out.WriteU32(0);  // reserved
  out.WriteI32(static_cast<int32_t>(to.size()));
  out.WriteU32(kPatchModeRuns);
  out.WriteI32(static_cast<int32_t>(runs.size()));
  for (const Run& run : runs) {
    out.WriteI32(static_cast<int32_t>(run.Start));
    out.WriteI32(static_cast<int32_t>(run.End - run.Start));
    out.WriteBytes(to.subspan(run.Start, run.End - run.Start));
  }
  return out.TakeBytes();
}

}  // namespace sfx
