// Solid blocks as a vendor meets them: diff puts files that share a change into one, build
// makes it once for all its members, inspect lists it and verify applies it; and what an
// installer could not take is refused with one line, nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "authoring/codec/delta_encode.h"
#include "authoring/package/package_listing.h"
#include "authoring/platform/content_hash.h"
#include "authoring/platform/file_io.h"
#include "base/byte_reader.h"
#include "codec/block_data.h"
#include "loaded_installer.h"
#include "package/item_data.h"
#include "package/update_file.h"
#include "sfxpack_run.h"
#include "sfxpack_stub_fixture.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Bytes that look like program code: runs of a few instructions between bytes of noise.
std::string Code(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string code(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    code[i] = (i % 64) < 40 ? "\x55\x8B\xEC\x83\xEC\x10\xE8"[i % 7] : static_cast<char>(random());
  }
  return code;
}

// "m0.mod", "m1.mod", ... (built in steps: GCC 12's optimiser warns of a false overlap in
// "m" + text).
std::string ModuleName(std::size_t i) {
  std::string name(1, 'm');
  name.append(std::to_string(i)).append(".mod");
  return name;
}

// Modules that each link the same library, and the library's fix in all of them: the change
// a block pays for once.
struct Modules {
  std::map<std::string, std::pair<std::string, std::string>> Files;  // by name: old, new

  explicit Modules(int count) {
    const std::string library = Code(30000, 1);
    std::string fixed = library;
    std::mt19937 random(2);
    for (std::size_t at = 1000; at < fixed.size(); at += 2900) {
      for (std::size_t k = 0; k < 24; ++k) fixed[at + k] = static_cast<char>(random());
    }
    for (int i = 0; i < count; ++i) {
      std::string own = Code(4000 + 100 * i, 10 + i);
      const std::string old = own + library;
      own[100] ^= 1;
      Files[ModuleName(static_cast<std::size_t>(i))] = {old, own + fixed};
    }
  }

  void Write(const TempDir& dir) const {
    for (const auto& [name, versions] : Files) {
      dir.Write("old/" + name, versions.first);
      dir.Write("new/" + name, versions.second);
    }
  }
};

std::string DeltaItem(const std::string& name, const std::string& keys) {
  return "[item]\nname = " + name + "\naction = delta\nfrom = old/" + name + "\nto = new/" + name + "\n" + keys;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A block written by hand: every member's item points at the same bytes, whose table names the
// members' places in the package; inspect says where each stands and gives the block's size
// once; verify applies it, and catches a result that is not the new file. Only a stub that
// applies blocks may carry one.
TEST(SolidBlocks, BuildMakesOneStreamForEveryMemberThatInspectListsAndVerifyApplies) {
  TempDir dir;
  const Modules modules(3);
  modules.Write(dir);
  dir.Write("old/readme.txt", "one");
  dir.Write("new/readme.txt", "two");
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());
  dir.Write("u.manifest", Settings() + "[item]\nname = readme.txt\naction = replace\ndata = new/readme.txt\n" +
                              DeltaItem("m0.mod", "block = lib\n") + DeltaItem("m1.mod", "block = lib\n") +
                              DeltaItem("m2.mod", "block = lib\ncheck-size = 34200\n"));

  const std::string old_stub = dir.Write("old-stub.exe", TestStub(StubAge::BeforeBlocks));
  const std::string refusal =
      " is an installer stub from before solid blocks, which it would refuse as damaged: use the sfxpatch.exe that "
      "comes with this sfxpack\n";
  EXPECT_EQ(Sfxpack({"build", dir.File("u.manifest"), "-o", dir.File("setup.exe"), "--stub", old_stub}).Err,
            "sfxpack: " + old_stub + refusal);
  EXPECT_FALSE(fs::exists(dir.File("setup.exe")));
  const Result built = Sfxpack({"build", dir.File("u.manifest"), "-o", dir.File("setup.exe"), "--stub", stub});
  ASSERT_EQ(built.Code, 0) << built.Err;

  const LoadedInstaller installer = LoadInstaller(dir.File("setup.exe"));
  const std::vector<TFileItem>& items = installer.Update.Items;
  ASSERT_EQ(items.size(), 4u);
  uint64_t alone = 0;
  for (std::size_t i = 1; i < 4; ++i) {
    const auto& [old, fresh] = modules.Files.at(ModuleName(i - 1));
    const TFileItem& item = items[i];
    EXPECT_EQ(item.Action, ActionRebuildFile);
    EXPECT_EQ(item.Codec, kCodecStored);
    EXPECT_EQ(item.DecodedSize, static_cast<int32_t>(fresh.size()));
    EXPECT_EQ(std::vector<uint8_t>(item.SourceHash.begin(), item.SourceHash.end()), Sha256(Bytes(old)));
    EXPECT_EQ(std::vector<uint8_t>(item.ResultHash.begin(), item.ResultHash.end()), Sha256(Bytes(fresh)));
    EXPECT_EQ(item.Data.data(), items[1].Data.data()) << i;
    EXPECT_EQ(item.DataSize, items[1].DataSize) << i;
    alone += SmallestDelta(Bytes(old), Bytes(fresh))->size();
  }
  EXPECT_EQ(items[3].CheckSize, 1);
  EXPECT_EQ(items[3].Size, 34200);
  const BlockData block = ReadBlockData(items[1].Data);
  ASSERT_EQ(block.Members.size(), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(block.Members[k].Item, k + 1);
    EXPECT_EQ(block.Members[k].OldSize, modules.Files.at(ModuleName(k)).first.size());
  }
  // The library's fix is paid for once, not three times.
  EXPECT_LT(static_cast<uint64_t>(items[1].DataSize) * 2, alone);

  const Result inspect = Sfxpack({"inspect", dir.File("setup.exe")});
  EXPECT_NE(inspect.Out.find("member 1 of a solid block of 3, " + std::to_string(items[1].DataSize) +
                             " bytes stored, 34000 rebuilt\n"),
            std::string::npos)
      << inspect.Out;
  EXPECT_NE(inspect.Out.find("member 3 of a solid block of 3, 34200 rebuilt\n"), std::string::npos) << inspect.Out;
  EXPECT_EQ(Count(inspect.Out, "bytes stored"), 1u) << inspect.Out;

  const Result verified = Sfxpack({"verify", dir.File("old"), dir.File("new"), dir.File("setup.exe")});
  EXPECT_EQ(verified.Code, 0) << verified.Out << verified.Err;
  EXPECT_EQ(verified.Out, "Verified " + dir.File("setup.exe") + ": it turns " + dir.File("old") + " into " +
                              dir.File("new") + " (4 files compared).\n");

  // A new version that the block does not make, and a block damaged in the package: each
  // member's result is refused, as the installer refuses it.
  dir.Write("other/m1.mod", modules.Files.at("m1.mod").second + "!");
  for (const char* name : {"m0.mod", "m2.mod", "readme.txt"}) {
    fs::copy_file(dir.File(std::string("new/") + name), dir.File(std::string("other/") + name));
  }
  const Result other = Sfxpack({"verify", dir.File("old"), dir.File("other"), dir.File("setup.exe")});
  EXPECT_EQ(other.Out, "m1.mod: differs from the new version after the update\n");
  std::vector<uint8_t> damaged = installer.Bytes;
  damaged[static_cast<std::size_t>(items[1].Data.data() - installer.Bytes.data()) + items[1].Data.size() / 2] ^= 0x40;
  dir.Write("damaged.exe", damaged);
  const Result refused = Sfxpack({"verify", dir.File("old"), dir.File("new"), dir.File("damaged.exe")});
  EXPECT_EQ(Count(refused.Out, "The update data is damaged\n"), 3u) << refused.Out;
  EXPECT_NE(refused.Out.find("item 2 (m1.mod): The update data is damaged\n"), std::string::npos) << refused.Out;

  // The package as it is may not go into an older stub either.
  ASSERT_EQ(Sfxpack({"extract", dir.File("setup.exe"), "-o", dir.File("blocks.lr4")}).Code, 0);
  EXPECT_EQ(Sfxpack({"embed", old_stub, dir.File("blocks.lr4"), dir.File("again.exe")}).Err,
            "sfxpack: " + old_stub + refusal);
  EXPECT_FALSE(fs::exists(dir.File("again.exe")));
}

TEST(SolidBlocks, BuildRefusesABlockThatAnInstallerCouldNotApply) {
  TempDir dir;
  Modules(3).Write(dir);
  // Files whose sizes alone pass the installer's window: their bytes are never read.
  dir.Write("old/big.bin", "");
  dir.Write("new/big.bin", "");
  fs::resize_file(dir.File("old/big.bin"), 40u << 20);
  fs::resize_file(dir.File("new/big.bin"), 25u << 20);
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());
  const struct {
    std::string Items;
    std::string Error;
  } cases[] = {
      {DeltaItem("m0.mod", "block = lib\n") + DeltaItem("m1.mod", "") + DeltaItem("m2.mod", "block = lib\n"),
       ":22: block \"lib\" is split: its items must follow one another, but other items stand between this one and "
       "its item at line 6"},
      {DeltaItem("m0.mod", "block = lib\n") + DeltaItem("big.bin", "block = lib\n"),
       ":11: block \"lib\" holds " + std::to_string((65u << 20) + 68000) +
           " bytes of old and new files, more than an installer holds (64 MB): split it into smaller blocks"},
  };
  for (const auto& c : cases) {
    dir.Write("u.manifest", Settings() + c.Items);
    const Result build = Sfxpack({"build", dir.File("u.manifest"), "-o", dir.File("setup.exe"), "--stub", stub});
    EXPECT_EQ(build.Err, "sfxpack: " + dir.File("u.manifest") + c.Error + "\n");
    EXPECT_FALSE(fs::exists(dir.File("setup.exe")));
  }
}

// diff puts the modules into a block, smaller than their deltas alone, and leaves out a table
// of addresses that all moved (a copy-add delta makes it in a few bytes, the block's stream in
// thousands) and a new module (no old version to code it after). build takes the block from
// diff's cache, even with an item put before it, which moves its members in the package.
TEST(SolidBlocks, DiffPutsFilesThatShareAChangeIntoABlockAndLeavesOutOneThatDoesBetterAlone) {
  TempDir dir;
  const Modules modules(5);
  modules.Write(dir);
  dir.Write("new/m9.mod", modules.Files.at("m0.mod").second);
  std::mt19937 random(4);
  std::string table(40000, '\0'), moved(40000, '\0');
  for (std::size_t at = 0; at < table.size(); at += 4) {
    const uint32_t address = random() & 0xFFFF0000u;
    for (std::size_t k = 0; k < 4; ++k) {
      table[at + k] = static_cast<char>(address >> (8 * k));
      moved[at + k] = static_cast<char>((address + 0x10000u) >> (8 * k));
    }
  }
  dir.Write("old/table.bin", table);
  dir.Write("new/table.bin", moved);
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());

  const Result diff = Sfxpack({"diff", dir.File("old"), dir.File("new"), "-o", dir.File("u.manifest")});
  ASSERT_EQ(diff.Code, 0) << diff.Err;
  EXPECT_EQ(diff.Out, "Wrote " + dir.File("u.manifest") +
                          ": 7 items, 5 of them in 1 solid block. Check its [update] settings, then run sfxpack build.\n");
  const std::string manifest = Text(ReadWholeFile(dir.File("u.manifest")));
  EXPECT_EQ(Count(manifest, "\nblock = mod\n"), 5u) << manifest;
  EXPECT_NE(manifest.find("name = table.bin\naction = delta\nfrom = old/table.bin\nto = new/table.bin\nmethod = copy-add\n"),
            std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("name = m9.mod\naction = replace\n"), std::string::npos) << manifest;
  const std::string comment = "# Solid block \"mod\": 5 files in one stream of ";
  const std::size_t at = manifest.find(comment);
  ASSERT_NE(at, std::string::npos) << manifest;
  std::size_t read = 0;
  const std::size_t block_size = std::stoul(manifest.substr(at + comment.size()), &read);
  const std::string against = " bytes, against ";
  ASSERT_EQ(manifest.substr(at + comment.size() + read, against.size()), against) << manifest;
  const std::size_t alone = std::stoul(manifest.substr(at + comment.size() + read + against.size()));
  EXPECT_LT(block_size * 2, alone);

  const Result built = Sfxpack({"build", dir.File("u.manifest"), "-o", dir.File("setup.exe"), "--stub", stub});
  ASSERT_EQ(built.Code, 0) << built.Err;
  EXPECT_TRUE(built.Out.ends_with(" 2 of its forms came from " + dir.File("u.manifest.cache") + ".\n")) << built.Out;
  // The block stands where its first member does in the paths' order: first.
  const LoadedInstaller installer = LoadInstaller(dir.File("setup.exe"));
  EXPECT_EQ(static_cast<std::size_t>(installer.Update.Items.at(0).DataSize), block_size);
  EXPECT_EQ(Sfxpack({"verify", dir.File("old"), dir.File("new"), dir.File("setup.exe")}).Code, 0);

  // Without the blocks the same files make a larger package.
  std::string apart = manifest;
  for (std::size_t line; (line = apart.find("\nblock = mod\n")) != std::string::npos;) apart.erase(line, 12);
  dir.Write("apart.manifest", apart);
  ASSERT_EQ(Sfxpack({"build", dir.File("apart.manifest"), "-o", dir.File("apart.exe"), "--stub", stub}).Code, 0);
  EXPECT_LT(PackageIn(installer.Bytes).size() + alone - block_size - 100,
            PackageIn(ReadWholeFile(dir.File("apart.exe"))).size());

  // An item before the block moves its members; the cached block is renumbered, not made anew.
  const std::size_t items = manifest.find("\n[item]\n");
  dir.Write("u.manifest", manifest.substr(0, items) + "\n[item]\nname = m0.mod\naction = run\n" + manifest.substr(items));
  const Result moved_build = Sfxpack({"build", dir.File("u.manifest"), "-o", dir.File("moved.exe"), "--stub", stub});
  EXPECT_TRUE(moved_build.Out.ends_with(" 2 of its forms came from " + dir.File("u.manifest.cache") + ".\n"))
      << moved_build.Out;
  const LoadedInstaller moved_installer = LoadInstaller(dir.File("moved.exe"));
  const BlockData block = ReadBlockData(moved_installer.Update.Items.at(1).Data);
  EXPECT_EQ(block.Members.front().Item, 1u);
  EXPECT_EQ(block.Members.back().Item, 5u);
  EXPECT_EQ(Sfxpack({"verify", dir.File("old"), dir.File("new"), dir.File("moved.exe")}).Code, 0);
}

}  // namespace
}  // namespace sfx
