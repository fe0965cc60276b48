// The cache that sfxpack diff leaves beside the manifest and build takes its forms from: read
// back as written, never trusted when damaged, foreign or wrong, and never a reason for build to
// write another package than it would without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "authoring/codec/block_encode.h"
#include "authoring/codec/byte_diff.h"
#include "authoring/codec/delta_encode.h"
#include "authoring/codec/lzma_encode.h"
#include "authoring/package/item_data_cache.h"
#include "authoring/platform/content_hash.h"
#include "authoring/platform/file_io.h"
#include "base/little_endian.h"
#include "sfxpack_run.h"
#include "sfxpack_stub_fixture.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The version that sfxpack writes into its caches: "sfxpack VERSION\n" says it.
std::string SfxpackVersion() {
  const std::string said = Sfxpack({"--version"}).Out;
  return said.substr(8, said.size() - 9);
}

// The entries of the cache in these tests, in the order written: a delta, data that compressing
// leaves no smaller, and compressed data (9 bytes, last in the file).
struct WrittenCache {
  std::vector<ItemDataEntry> Entries;
  std::vector<uint8_t> File;
};

WrittenCache WriteCache(const std::string& path) {
  WrittenCache written;
  const std::vector<uint8_t> old_hash = Sha256(Bytes("old")), new_hash = Sha256(Bytes("new"));
  written.Entries = {{DeltaKey(2, old_hash, new_hash), Bytes("\x02 a delta")},
                     {CompressedKey(old_hash), {}},
                     {CompressedKey(new_hash), Bytes("LZMA data")}};
  ItemDataCacheWriter writer(path, "1.0");
  for (const ItemDataEntry& entry : written.Entries) writer.Add(entry.Key, entry.Data);
  writer.Add(written.Entries[0].Key, Bytes("\x02 written twice: the first stays"));
  EXPECT_EQ(writer.Commit(), "");
  EXPECT_FALSE(fs::exists(path + ".partial"));
  written.File = ReadWholeFile(path);
  return written;
}

TEST(ItemDataCache, FindsWhatWasWrittenAndNothingOfADamagedOrForeignCache) {
  TempDir dir;
  const std::string path = dir.File("u.manifest.cache");
  const WrittenCache written = WriteCache(path);
  {
    ItemDataCache cache(path, "1.0");
    EXPECT_EQ(cache.Problem(), "");
    EXPECT_EQ(cache.EntryCount(), 3u);
    for (const ItemDataEntry& entry : written.Entries) EXPECT_EQ(cache.Find(entry.Key), entry.Data);
    EXPECT_FALSE(cache.Find(DeltaKey(1, Sha256(Bytes("old")), Sha256(Bytes("new")))));
  }
  EXPECT_EQ(ItemDataCachePath("dir/update.manifest"), "dir/update.manifest.cache");
  ItemDataCache none(dir.File("missing.cache"), "1.0");
  EXPECT_EQ(none.Problem(), "") << "no cache is no problem";
  EXPECT_EQ(none.EntryCount(), 0u);

  // The header: magic, format, the producer's length, "1.0"; the first entry's length at 17 + 98.
  constexpr std::size_t kFirstEntry = 17, kFirstLength = kFirstEntry + 98, kFirstData = kFirstEntry + 102;
  struct Case {
    const char* Why;
    std::function<void(std::vector<uint8_t>&)> Change;
    std::string Problem;
  };
  const Case cases[] = {
      {"cut within the header", [](auto& file) { file.resize(10); }, "is not a cache of sfxpack's"},
      {"another magic", [](auto& file) { file[0] = 'S'; }, "is not a cache of sfxpack's"},
      {"another format", [](auto& file) { file[8] = 2; }, "was written by another version of sfxpack"},
      {"another producer", [](auto& file) { file[16] = '1'; }, "was written by another version of sfxpack"},
      {"a producer longer than the file", [](auto& file) { PutU16(file, 12, 0xFFFF); },
       "was written by another version of sfxpack"},
      {"cut within an entry's header", [](auto& file) { file.resize(kFirstEntry + 101); },
       "is damaged: it ends within an entry"},
      {"cut one byte short of the last entry's data", [](auto& file) { file.pop_back(); },
       "is damaged: an entry runs past its end"},
      {"the last entry one byte longer than the file", [](auto& file) { PutU32(file, file.size() - 13, 10); },
       "is damaged: an entry runs past its end"},
      {"a length near the 32-bit limit", [](auto& file) { PutU32(file, kFirstLength, 0xFFFFFFFF); },
       "is damaged: an entry runs past its end"},
      {"an entry of unknown kind", [](auto& file) { file[kFirstEntry] = 7; }, "is damaged: an entry of unknown kind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Why);
    std::vector<uint8_t> file = written.File;
    c.Change(file);
    WriteWholeFile(path, file);
    ItemDataCache cache(path, "1.0");
    EXPECT_EQ(cache.Problem(), c.Problem);
    for (const ItemDataEntry& entry : written.Entries) EXPECT_FALSE(cache.Find(entry.Key));
  }

  // A byte of an entry's data changed: that entry is not found, the others are.
  std::vector<uint8_t> flipped = written.File;
  flipped[kFirstData + 3] ^= 1;
  WriteWholeFile(path, flipped);
  ItemDataCache cache(path, "1.0");
  EXPECT_EQ(cache.Problem(), "");
  EXPECT_TRUE(cache.Contains(written.Entries[0].Key));
  EXPECT_FALSE(cache.Find(written.Entries[0].Key));
  EXPECT_EQ(cache.Find(written.Entries[2].Key), written.Entries[2].Data);
}

// A program whose code moved, one with a few bytes changed, a text rewritten, noise, a second
// copy of the moved program and a new file: files of every form that diff chooses.
struct Product {
  std::map<std::string, std::pair<std::string, std::string>> Changes;  // by name: before, after
  std::string Added;
};

Product WriteProduct(const TempDir& dir) {
  std::mt19937 random(5);
  std::string program(200000, '\0');
  for (std::size_t i = 0; i < program.size(); ++i) {
    program[i] = (i % 64) < 40 ? "\x55\x8B\xEC\x83\xEC\x10\xE8"[i % 7] : static_cast<char>(random());
  }
  std::string moved = program;
  moved.insert(1000, program.substr(90000, 3000));
  std::string few = program;
  few[5000] ^= 1;
  std::string noise(60000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string text;
  for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i * 7 % 1000) + "\n";
  Product product{.Changes = {{"app.exe", {program, moved}},
                              {"copy.exe", {program, moved}},
                              {"lib.dll", {program, few}},
                              {"readme.txt", {"one", text}},
                              {"data.bin", {"two", noise}}},
                  .Added = text + "added"};
  for (const auto& [name, change] : product.Changes) {
    dir.Write("old/" + name, change.first);
    dir.Write("new/" + name, change.second);
  }
  dir.Write("new/added.txt", product.Added);
  return product;
}

// Where Manifest's item for the file Name begins, and whether it is a block's member.
std::size_t ItemOf(const std::string& manifest, const std::string& name) {
  const std::size_t item = manifest.find("name = " + name + "\naction = ");
  EXPECT_NE(item, std::string::npos) << name;
  return item;
}

bool InBlock(const std::string& manifest, const std::string& name) {
  const std::size_t item = ItemOf(manifest, name);
  return manifest.substr(item, manifest.find("[item]", item) - item).find("\nblock = ") != std::string::npos;
}

// An entry under the key of the form that Manifest names for the item Name (not a block's
// member), whose data gives the new file with one byte changed: sound data, under the right
// key, for the wrong content.
ItemDataEntry ForgedEntry(const std::string& manifest, const std::string& name, const std::vector<uint8_t>& before,
                          const std::vector<uint8_t>& after) {
  const std::size_t item = ItemOf(manifest, name);
  const std::string_view action(manifest.data() + manifest.find("action = ", item) + 9, 5);
  std::vector<uint8_t> other = after;
  other[other.size() / 2] ^= 1;
  if (action == "delta") {
    const std::size_t method_at = manifest.find("method = ", item) + 9;
    const std::string method = manifest.substr(method_at, manifest.find('\n', method_at) - method_at);
    for (const DeltaMethodName& known : kDeltaMethods) {
      if (known.Name == method) {
        return {DeltaKey(known.Method, Sha256(before), Sha256(after)), *MakeDelta(before, other, known.Method)};
      }
    }
    ADD_FAILURE() << "no such method: " << method;
  }
  if (action == "bytes") {
    const std::vector<uint8_t> patch = ComputeBytePatch(before, after);
    std::vector<uint8_t> other_patch = patch;
    other_patch.back() ^= 1;
    return {CompressedKey(Sha256(patch)), EncodeLzmaData(other_patch)};
  }
  return {CompressedKey(Sha256(after)), EncodeLzmaData(other)};
}

struct Built {
  Result Run;
  std::vector<uint8_t> Installer;
};

Built Build(const TempDir& dir, const std::string& stub) {
  Built built{Sfxpack({"build", dir.File("u.manifest"), "-o", dir.File("setup.exe"), "--stub", stub}), {}};
  EXPECT_EQ(built.Run.Code, 0) << built.Run.Err;
  built.Installer = ReadWholeFile(dir.File("setup.exe"));
  return built;
}

// The package is the same to the byte whatever the cache holds: what diff wrote, nothing,
// damage, or entries under the right keys whose data gives other content.
TEST(BuildAfterDiff, TakesDiffsFormsAndBuildsTheSamePackageAsWithout) {
  TempDir dir;
  const Product product = WriteProduct(dir);
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());
  const std::string cache_path = dir.File("u.manifest.cache");
  const Result diff = Sfxpack({"diff", dir.File("old"), dir.File("new"), "-o", dir.File("u.manifest")});
  ASSERT_EQ(diff.Code, 0) << diff.Err;
  EXPECT_EQ(diff.Err, "");
  const std::string manifest = Text(ReadWholeFile(dir.File("u.manifest")));
  for (const char* form : {"delta", "bytes", "replace"}) {
    EXPECT_NE(manifest.find(std::string("action = ") + form + "\n"), std::string::npos) << manifest;
  }
  const std::vector<uint8_t> diffs_cache = ReadWholeFile(cache_path);

  // The moved program's two copies and the rewritten text come out smaller in a block; the
  // others travel alone.
  for (const auto& [name, change] : product.Changes) {
    EXPECT_EQ(InBlock(manifest, name), name.ends_with(".exe") || name == "readme.txt") << name << manifest;
  }
  // Every changed file's item takes its form, the block's members the block; the new file's was
  // never made.
  const std::size_t forms = 3;
  const Built cached = Build(dir, stub);
  EXPECT_EQ(cached.Run.Err, "");
  EXPECT_TRUE(cached.Run.Out.ends_with(" bytes. " + std::to_string(forms) + " of its forms came from " + cache_path +
                                       ".\n"))
      << cached.Run.Out;
  fs::remove(cache_path);
  const Built anew = Build(dir, stub);
  EXPECT_TRUE(anew.Run.Out.ends_with(" bytes.\n")) << anew.Run.Out;
  EXPECT_EQ(cached.Installer, anew.Installer);

  std::vector<uint8_t> cut = diffs_cache;
  cut.resize(cut.size() - 1);
  WriteWholeFile(cache_path, cut);
  const Built damaged = Build(dir, stub);
  EXPECT_EQ(damaged.Run.Err,
            "sfxpack: warning: " + cache_path + " is damaged: an entry runs past its end: every form was made anew\n");
  EXPECT_EQ(damaged.Installer, anew.Installer);

  ItemDataCacheWriter forger(cache_path, SfxpackVersion());
  // The block's members, in the manifest's order, make one block whose last new file is wrong.
  std::map<std::size_t, std::string> members;
  for (const auto& [name, change] : product.Changes) {
    if (InBlock(manifest, name)) {
      members.emplace(ItemOf(manifest, name), name);
      continue;
    }
    const ItemDataEntry forged = ForgedEntry(manifest, name, Bytes(change.first), Bytes(change.second));
    forger.Add(forged.Key, forged.Data);
  }
  std::vector<std::vector<uint8_t>> files, hashes;
  std::vector<BlockSource> sources;
  std::vector<MemberHashes> keyed;
  for (const auto& [at, name] : members) {
    files.push_back(Bytes(product.Changes.at(name).first));
    files.push_back(Bytes(product.Changes.at(name).second));
    hashes.push_back(Sha256(files[files.size() - 2]));
    hashes.push_back(Sha256(files.back()));
  }
  files.back().back() ^= 1;
  for (std::size_t k = 0; k < files.size(); k += 2) {
    sources.push_back({.Item = static_cast<uint32_t>(k / 2), .Old = files[k], .New = files[k + 1]});
    keyed.push_back({hashes[k], hashes[k + 1]});
  }
  forger.Add(BlockKey(keyed), *EncodeBlock(sources));
  ASSERT_EQ(forger.Commit(), "");
  const Built forged = Build(dir, stub);
  EXPECT_EQ(forged.Run.Err, "sfxpack: warning: " + cache_path + ": " + std::to_string(forms) +
                                " entries did not give their files' content and were made anew\n");
  EXPECT_EQ(forged.Installer, anew.Installer);
}

// A cache that cannot be written costs build its time, never the diff.
TEST(BuildAfterDiff, ACacheThatCannotBeWrittenIsAWarningOnly) {
  TempDir dir;
  WriteProduct(dir);
  const std::string stub = dir.Write("sfxpatch.exe", TestStub());
  const std::string cache_path = dir.File("u.manifest.cache");
  fs::create_directories(cache_path + "/in-the-way");
  const Result diff = Sfxpack({"diff", dir.File("old"), dir.File("new"), "-o", dir.File("u.manifest")});
  EXPECT_EQ(diff.Code, 0);
  EXPECT_TRUE(diff.Err.starts_with("sfxpack: warning: Cannot write \"" + cache_path + "\": ")) << diff.Err;
  EXPECT_TRUE(diff.Err.ends_with(": sfxpack build will make every form anew\n")) << diff.Err;
  EXPECT_FALSE(fs::exists(cache_path + ".partial"));
  const Built built = Build(dir, stub);
  EXPECT_EQ(built.Run.Err, "sfxpack: warning: " + cache_path + " cannot be read: every form was made anew\n");
}

}  // namespace
}  // namespace sfx
