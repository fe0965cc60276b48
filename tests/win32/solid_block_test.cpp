// Solid blocks in the update run, over real files: every member's new version comes from one
// decoding of the block, in both kinds of run; a member whose old version is missing or of
// another version leaves zeros in the block's window, so that only the members that needed it
// fail, with their own message, and the others are right.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "authoring/codec/block_encode.h"
#include "codec/block_data.h"
#include "driver/driver.h"
#include "driver/recording_display.h"
#include "driver/update_run_fixture.h"
#include "engine/content_hash_win32.h"
#include "engine/update_run_win32.h"

namespace sfx::test {
namespace {

std::string Noise(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::mt19937 random(seed);
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

constexpr const char* kOk = "{white}OK\r\n";

class SolidBlockTest : public UpdateRunFixture {
 protected:
  // The new versions of app.exe, core.dll and tool.exe, each its own old version with a few
  // bytes changed; tool.exe's new version also carries core.dll's old one (a library linked in).
  SolidBlockTest() {
    for (const auto& [name, seed] : {std::pair{"app.exe", 1u}, {"core.dll", 2u}, {"tool.exe", 3u}}) {
      old_[name] = Noise(4000 + seed, seed);
      new_[name] = old_[name];
      new_[name][100 * seed] ^= 0x55;
    }
    new_["tool.exe"] += old_["core.dll"];
  }

  // One block of the three, every member viewing the very same data.
  void AddBlock() {
    std::vector<BlockSource> sources;
    for (const char* name : kNames) {
      sources.push_back({.Item = static_cast<uint32_t>(sources.size()), .Old = AsBytes(old_[name]),
                         .New = AsBytes(new_[name])});
    }
    const std::vector<uint8_t>& block = data_.emplace_back(*EncodeBlock(sources));
    // Far below the three new versions: the library tool.exe carries is coded from core.dll.
    EXPECT_LT(block.size(), 1000u);
    for (const char* name : kNames) {
      update_.Items.push_back({.OriginName = name, .Action = ActionRebuildFile, .Data = block,
                               .DataSize = static_cast<int32_t>(block.size()),
                               .DecodedSize = static_cast<int32_t>(new_[name].size()),
                               .SourceHash = Keep(Hash(old_[name])), .ResultHash = Keep(Hash(new_[name]))});
    }
  }

  static std::span<const uint8_t> AsBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
  }
  std::vector<uint8_t> Hash(const std::string& text) {
    const Sha256Digest digest = Sha256OfBytes(AsBytes(text));
    return {digest.begin(), digest.end()};
  }
  std::span<const uint8_t> Keep(std::vector<uint8_t> hash) { return data_.emplace_back(std::move(hash)); }

  void WriteOld() {
    for (const char* name : kNames) WriteFileBytes(File(name), Bytes(old_[name]));
  }

  static constexpr const char* kNames[] = {"app.exe", "core.dll", "tool.exe"};
  std::map<std::string, std::string> old_, new_;
};

TEST_F(SolidBlockTest, EveryMemberGetsItsNewVersionInBothKindsOfRun) {
  AddBlock();
  for (const uint8_t all_or_nothing : {0, 1}) {
    SCOPED_TRACE(all_or_nothing);
    update_.AllOrNothing = all_or_nothing;
    WriteOld();
    const std::string transcript = Run();
    EXPECT_EQ(transcript.find("{red}"), std::string::npos) << transcript;
    EXPECT_EQ(ContentsOf(folder_.Path()), new_);
  }
  // Run again on the new versions: nothing left to do, and no old version to decode from.
  const std::string transcript = Run();
  EXPECT_EQ(transcript.find("{red}"), std::string::npos) << transcript;
  EXPECT_EQ(ContentsOf(folder_.Path()), new_);
}

TEST_F(SolidBlockTest, AWrongOldVersionFailsOnlyTheMembersThatNeedIt) {
  AddBlock();
  WriteOld();
  // core.dll is of another version: it is refused, and tool.exe, which carries its old version,
  // cannot be made either; app.exe owes it nothing.
  WriteFileBytes(File("core.dll"), Bytes("another version"));
  const std::string transcript = Run();
  EXPECT_NE(transcript.find("[{lilac}app.exe{white}]  ...  <progress 0><refresh>" + std::string(kOk) +
                            "{white}Updating [{lilac}core.dll{white}]  ...  <progress 1><refresh>"
                            "{red}The file is not the expected version: found SHA-256 "),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("[{lilac}tool.exe{white}]  ...  <progress 2><refresh>{red} has been skipped, error: "
                            "The file is not the expected version\r\n"),
            std::string::npos)
      << transcript;
  EXPECT_EQ(ContentsOf(folder_.Path()), (std::map<std::string, std::string>{
                                            {"app.exe", new_["app.exe"]},
                                            {"core.dll", "another version"},
                                            {"tool.exe", old_["tool.exe"]}}));

  // All or nothing: the same finding changes nothing at all.
  WriteOld();
  WriteFileBytes(File("core.dll"), Bytes("another version"));
  update_.AllOrNothing = 1;
  EXPECT_NE(Run().find("The update was not installed: no file has been changed."), std::string::npos);
  EXPECT_EQ(ContentsOf(folder_.Path()), (std::map<std::string, std::string>{
                                            {"app.exe", old_["app.exe"]},
                                            {"core.dll", "another version"},
                                            {"tool.exe", old_["tool.exe"]}}));
}

TEST_F(SolidBlockTest, ABlockThatReachesBeyondItsMembersIsDamaged) {
  AddBlock();
  WriteOld();
  // A fourth item that claims the block's data without being in its table, and a member whose
  // size is not the table's: neither may take a version out of the window.
  TFileItem stranger = update_.Items[0];
  stranger.OriginName = "app.exe";
  update_.Items.push_back(stranger);
  update_.Items[2].DecodedSize += 1;
  const std::string transcript = Run();
  const std::string damaged = "{red} has been skipped, error: The update data is damaged\r\n";
  EXPECT_NE(transcript.find("<progress 0><refresh>" + damaged), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("<progress 3><refresh>" + damaged), std::string::npos) << transcript;
  EXPECT_EQ(ContentsOf(folder_.Path()), old_);
}

}  // namespace
}  // namespace sfx::test
