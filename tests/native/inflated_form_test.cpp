// Files' inflated forms: the deflate streams of gzip members and zip entries taken apart, every
// other byte kept as it is, and the file given back exactly; the delta between two versions'
// forms is a fraction of the one between the files.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "authoring/codec/delta_encode.h"
#include "codec/delta_data.h"
#include "codec/inflated_form.h"
#include "common/deflated_bytes.h"
#include "common/failure_message.h"

namespace sfx {
namespace {

constexpr const char* kDamaged = "The update data is damaged";

std::vector<uint8_t> FileAgain(std::span<const uint8_t> form) {
  std::vector<uint8_t> file;
  DeflateStreamsAgain(form, [&](std::span<const uint8_t> piece) { file.insert(file.end(), piece.begin(), piece.end()); });
  return file;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> Joined(std::vector<uint8_t> first, const std::vector<uint8_t>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A Java archive's entries: its manifest, class files that differ a little from build to build,
// and a picture stored as it is.
std::vector<ZipEntry> JarEntries(int build) {
  std::vector<ZipEntry> entries = {{"META-INF/MANIFEST.MF", Bytes("Manifest-Version: 1.0\nBuild: " + std::to_string(build) + "\n")}};
  for (ZipEntry& entry : ClassFiles(12, build)) entries.push_back(std::move(entry));
  entries.push_back({"org/example/logo.png", std::vector<uint8_t>(300, 7), true});
  return entries;
}

TEST(InflatedForm, TheStreamsOfGzipFilesAndZipArchivesAreTakenApartAndTheFileComesBack) {
  std::vector<uint8_t> not_a_stream = Bytes("PK\3\4");
  not_a_stream.insert(not_a_stream.end(), {20, 0, 0, 0, 8, 0});
  not_a_stream.resize(200, 0xFF);  // a local header that says deflated, before bytes that are not
  const struct {
    const char* Name;
    std::vector<uint8_t> File;
    std::size_t Streams;
  } cases[] = {
      {"gzip file", GzipBytes(ChangeLogText(50)), 1},
      {"two gzip members", Joined(GzipBytes(ChangeLogText(5), "a"), GzipBytes(ChangeLogText(6), "b", 1)), 2},
      {"Java archive", ZipBytes(JarEntries(1)), 13},
      {"zip inside a program", Joined(Bytes("MZ stub of a self-extractor"), ZipBytes(JarEntries(2))), 13},
      {"no streams", ChangeLogText(3), 0},
      {"a header without a stream", not_a_stream, 0},
      {"a gzip header at the very end", {0x1F, 0x8B, 8, 0}, 0},
      {"empty", {}, 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.Name);
    const std::optional<InflatedForm> form = InflateStreams(each.File, SIZE_MAX);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Streams, each.Streams);
    EXPECT_EQ(FileAgain(form->Bytes), each.File);
    // The installer makes the old file's form with the room a delta leaves: as long as it is
    // enough, the form is the same.
    const std::optional<InflatedForm> in_its_size = InflateStreams(each.File, form->Bytes.size());
    ASSERT_TRUE(in_its_size);
    EXPECT_EQ(in_its_size->Bytes, form->Bytes);
    if (!form->Bytes.empty()) {
      EXPECT_FALSE(InflateStreams(each.File, form->Bytes.size() - 1));
    }
  }
}

TEST(InflatedForm, AFormThatDoesNotHoldTogetherIsRefused) {
  const std::vector<uint8_t> form = InflateStreams(GzipBytes(ChangeLogText(5)), SIZE_MAX)->Bytes;
  const struct {
    const char* Why;
    std::vector<uint8_t> Form;
  } cases[] = {
      {"an unknown piece", {2, 0}},
      {"bytes cut short", {0, 5, 'a', 'b'}},
      {"a stream's parts cut short", {form.begin(), form.end() - 12}},  // before the trailer's 10
      {"a stream's coding damaged", [&] { auto damaged = form; damaged[damaged.size() - 9] = 0x7F; return damaged; }()},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(FailureMessage([&] { FileAgain(each.Form); }), kDamaged) << each.Why;
  }
  // A form of a larger file than the delta promises is refused before its stream is written
  // whole: a few bytes of coding can describe a long stream.
  const std::size_t file_size = FileAgain(form).size();
  const auto nothing = [](std::span<const uint8_t>) {};
  EXPECT_EQ(FailureMessage([&] { DeflateStreamsAgain(form, nothing, file_size); }), "");
  EXPECT_EQ(FailureMessage([&] { DeflateStreamsAgain(form, nothing, file_size - 1); }), kDamaged);
  EXPECT_EQ(FailureMessage([&] { DeflateStreamsAgain(form, nothing, 30); }), kDamaged);  // within the stream
}

TEST(InflatedForm, TheDeltaBetweenFormsIsAFractionOfTheOneBetweenFilesAndRebuildsTheNewFile) {
  const struct {
    const char* Name;
    std::vector<uint8_t> Old, New;
  } cases[] = {
      {"a change log with one more entry", GzipBytes(ChangeLogText(400)), GzipBytes(ChangeLogText(401))},
      {"a Java archive's next build", ZipBytes(JarEntries(1)), ZipBytes(JarEntries(2))},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.Name);
    EXPECT_TRUE(HoldsDeflateStreams(each.New));
    const std::vector<uint8_t> inflated = *MakeDelta(each.Old, each.New, kDeltaLzmaInflated);
    const std::vector<uint8_t> plain = *MakeDelta(each.Old, each.New, kDeltaLzmaAfterOld);
    EXPECT_LT(inflated.size() * 4, plain.size());
    std::vector<uint8_t> rebuilt;
    ApplyDelta(each.Old, inflated, each.New.size(),
               [&](std::span<const uint8_t> piece) { rebuilt.insert(rebuilt.end(), piece.begin(), piece.end()); });
    EXPECT_EQ(rebuilt, each.New);
    // Another old file gives another form, which the delta's sizes do not fit.
    std::vector<uint8_t> other_old = ZipBytes({{"a.txt", ChangeLogText(4)}});
    EXPECT_EQ(FailureMessage([&] { ApplyDelta(other_old, inflated, each.New.size(), [](std::span<const uint8_t>) {}); }),
              kDamaged);
  }
  EXPECT_FALSE(HoldsDeflateStreams(ChangeLogText(10)));
}

}  // namespace
}  // namespace sfx
