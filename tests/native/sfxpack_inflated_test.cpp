// gzip files and Java archives as a vendor ships them: diff carries them as deltas between
// their inflated forms, a fraction of any other form; verify applies them; and only a stub
// that applies such deltas may carry them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "authoring/codec/delta_encode.h"
#include "authoring/platform/file_io.h"
#include "common/deflated_bytes.h"
#include "sfxpack_run.h"
#include "sfxpack_stub_fixture.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Entries of a Java archive for Build: a manifest whose Build line carries the number, then the
// entries ClassFiles gives for 20 and Build.
std::vector<ZipEntry> Classes(int build) {
  std::vector<ZipEntry> entries = {{"META-INF/MANIFEST.MF", Bytes("Manifest-Version: 1.0\nBuild: " + std::to_string(build) + "\n")}};
  for (ZipEntry& entry : ClassFiles(20, build)) entries.push_back(std::move(entry));
  return entries;
}

TEST(SfxpackInflated, DiffCarriesGzipFilesAndArchivesByTheirContentAndVerifyAppliesThem) {
  TempDir dir;
  const std::map<std::string, std::pair<std::vector<uint8_t>, std::vector<uint8_t>>> files = {
      {"changelog.gz", {GzipBytes(ChangeLogText(500)), GzipBytes(ChangeLogText(501))}},
      {"lib/app.jar", {ZipBytes(Classes(1)), ZipBytes(Classes(2))}},
  };
  // Each file's first version goes under old/ and its second under new/; Text copies the bytes one
  // to one, so the compressed data reaches disk unchanged.
  for (const auto& [name, versions] : files) {
    dir.Write("old/" + name, Text(versions.first));
    dir.Write("new/" + name, Text(versions.second));
  }
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());
  ASSERT_EQ(Sfxpack({"diff", dir.File("old"), dir.File("new"), "-o", dir.File("u.manifest")}).Code, 0);
  const std::string manifest = Text(ReadWholeFile(dir.File("u.manifest")));
  for (const auto& [name, versions] : files) {
    // The method line must follow the file's own "to" line, so that it belongs to that file's
    // item; npos means diff chose another form.
    EXPECT_NE(manifest.find("to = new/" + name + "\nmethod = lzma-inflated\n"), std::string::npos) << manifest;
  }

  const Result built = Sfxpack({"build", dir.File("u.manifest"), "-o", dir.File("setup.exe"), "--stub", stub});
  ASSERT_EQ(built.Code, 0) << built.Err;
  // A fraction of the smallest delta between the files themselves.
  uint64_t plain = 0;
  // plain adds up, for each file, the smaller of two deltas made on the compressed bytes as they
  // are: deltas of 8000 and 6000 bytes for one file add 6000.
  for (const auto& [name, versions] : files) {
    plain += std::min(MakeDelta(versions.first, versions.second, kDeltaLzmaAfterOld)->size(),
                      MakeDelta(versions.first, versions.second, kDeltaCopyAdd)->size());
  }
  // The installer's growth over the stub is the package: with plain at 12000, it must stay under
  // 3000 bytes.
  EXPECT_LT(fs::file_size(dir.File("setup.exe")) - fs::file_size(stub), plain / 4);

  const Result verified = Sfxpack({"verify", dir.File("old"), dir.File("new"), dir.File("setup.exe")});
  EXPECT_EQ(verified.Code, 0) << verified.Out << verified.Err;
  EXPECT_NE(verified.Out.find("(2 files compared)"), std::string::npos) << verified.Out;

  // A BeforeInflatedDeltas stub carries every feature mark except the one for inflated deltas, so
  // that mark alone decides the refusal.
  ExpectRefusedForOlderStub(dir, dir.File("u.manifest"), dir.File("setup.exe"), StubAge::BeforeInflatedDeltas,
                            "deltas between inflated forms, which it would refuse as damaged");
}

}  // namespace
}  // namespace sfx
