// Compressed item data, deltas and content hashes in the update run, over real files:
// compressed data installs as if it were stored plain, a delta rebuilds its target, damaged
// data changes nothing, a target of another version is left untouched, and a result that is not
// the promised one never stays unnoticed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "authoring/codec/delta_encode.h"
#include "authoring/codec/lzma_encode.h"
#include "authoring/codec/patch_writer.h"
#include "base/cp1251.h"
#include "base/language.h"
#include "codec/delta_data.h"
#include "common/deflated_bytes.h"
#include "driver/driver.h"
#include "driver/update_run_fixture.h"
#include "engine/content_hash_win32.h"
#include "engine/update_run_win32.h"
#include "package/item_data.h"

namespace sfx::test {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<uint8_t> HashOf(std::string_view text) {
  const Sha256Digest digest = Sha256OfBytes(Bytes(text));
  return {digest.begin(), digest.end()};
}

// A hash that differs from Hash in its last byte only: a check must compare all of it.
std::vector<uint8_t> LastByteFlipped(std::vector<uint8_t> hash) {
  hash.back() ^= 1;
  return hash;
}

std::string Heading(const std::string& name, int index) {
  return "{white}Updating [{lilac}" + name + "{white}]  ...  <progress " + std::to_string(index) + "><refresh>";
}

// The line for a target whose content is Found where the item expects the hash Expected: the
// first three bytes of each hash, written out, are enough to tell versions apart.
std::string OtherVersion(std::string_view found, const std::vector<uint8_t>& expected) {
  const auto first_bytes = [](const std::vector<uint8_t>& hash) {
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", hash[0], hash[1], hash[2]);
    return std::string(text);
  };
  return "{red}The file is not the expected version: found SHA-256 " + first_bytes(HashOf(found)) +
         "\x85, expected " + first_bytes(expected) + "\x85\r\n";
}

constexpr const char* kOk = "{white}OK\r\n";
constexpr const char* kSkipped = "{red} has been skipped, error: ";

// Text that LZMA shrinks well, as a program's would.
std::string Content(const std::string& seed) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += seed + " line " + std::to_string(i % 37) + "\r\n";
  return text;
}

class ContentChecksTest : public UpdateRunFixture {
 protected:
  // Item with Data stored LZMA-compressed.
  TFileItem& AddCompressed(TFileItem item, const std::vector<uint8_t>& plain, std::size_t cut = 0,
                           uint32_t dictionary = kLzmaDictionary) {
    std::vector<uint8_t> stored = EncodeLzmaData(plain, dictionary);
    stored.resize(stored.size() - cut);
    item.Codec = kCodecLzma;
    item.DecodedSize = static_cast<int32_t>(plain.size());
    return Add(std::move(item), std::move(stored));
  }
  // Item rebuilding its target from Old to New, with both hashes unless told otherwise.
  TFileItem& AddDelta(TFileItem item, std::string_view old, std::string_view fresh, uint8_t method = kDeltaLzmaAfterOld) {
    item.Action = ActionRebuildFile;
    item.DecodedSize = static_cast<int32_t>(fresh.size());
    return Add(std::move(item), MakeDelta(Bytes(old), Bytes(fresh), method).value());
  }
  // A hash blob that lives as long as the test.
  std::span<const uint8_t> Keep(std::vector<uint8_t> hash) { return data_.emplace_back(std::move(hash)); }

  // The names in the destination folder, so that a temporary file left behind shows.
  std::vector<std::string> Names() const {
    const std::set<std::string> names = FolderNames(folder_.Path());
    return {names.begin(), names.end()};
  }
};

TEST(ContentHash, TheSystemsSha256GivesTheKnownAnswers) {
  EXPECT_EQ(HashOf("abc"), (std::vector<uint8_t>{0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
                                                 0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
                                                 0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad}));
  TempFolder folder;
  // Longer than one read of the file hash, so that the pieces join up.
  std::string big(3 << 20, 'q');
  big[(1 << 20) + 5] = 'x';
  WriteFileBytes(folder.File("big.bin"), Bytes(big));
  const Sha256Digest of_file = Sha256OfFile(Wide(folder.File("big.bin")));
  EXPECT_EQ(std::vector<uint8_t>(of_file.begin(), of_file.end()), HashOf(big));
}

TEST_F(ContentChecksTest, CompressedReplacementsAndBytePatchesInstallAsTheirPlainForms) {
  const std::string old_program = Content("old");
  const std::string new_program = Content("new") + "tail";
  WriteFileBytes(File("app.exe"), Bytes(old_program));
  WriteFileBytes(File("readme.txt"), Bytes("old readme"));
  AddCompressed({.OriginName = "app.exe", .Action = ActionBytePatch},
                WriteBytePatch({.NewLength = static_cast<int32_t>(new_program.size()), .PatchMode = 1,
                                .Records = {{.Offset = 0, .Bytes = Bytes(new_program)}}}));
  AddCompressed({.OriginName = "readme.txt", .Action = ActionReplaceFile}, Bytes(Content("readme")));
  AddCompressed({.OriginName = "empty.txt", .Action = ActionReplaceFile}, {});
  // Decoded through a window far smaller than the file, as a file larger than the encoder's
  // dictionary is; its hash is taken as it is written.
  std::string large;
  for (int i = 0; i < 30; ++i) large += Content("part " + std::to_string(i));
  AddCompressed({.OriginName = "large.dat", .Action = ActionReplaceFile, .ResultHash = Keep(HashOf(large))},
                Bytes(large), 0, 4096);
  ASSERT_LT(update_.Items[1].DataSize, update_.Items[1].DecodedSize / 10);

  EXPECT_EQ(Run().find("{red}"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(File("large.dat")), Bytes(large));
  EXPECT_EQ(ReadFileBytes(File("app.exe")), Bytes(new_program));
  EXPECT_EQ(ReadFileBytes(File("readme.txt")), Bytes(Content("readme")));
  EXPECT_EQ(ReadFileBytes(File("empty.txt")), Bytes(""));
}

TEST_F(ContentChecksTest, DamagedCompressedDataChangesNothing) {
  WriteFileBytes(File("app.exe"), Bytes("old program"));
  WriteFileBytes(File("readme.txt"), Bytes("old readme"));
  AddCompressed({.OriginName = "app.exe", .Action = ActionBytePatch},
                WriteBytePatch({.NewLength = 3, .PatchMode = 1, .Records = {{.Offset = 0, .Bytes = Bytes("new")}}}), 3);
  AddCompressed({.OriginName = "readme.txt", .Action = ActionReplaceFile}, Bytes(Content("readme")), 1);
  TFileItem& wrong_size = AddCompressed({.OriginName = "readme.txt", .Action = ActionReplaceFile}, Bytes("x"));
  wrong_size.DecodedSize = 2;
  TFileItem& unknown = AddCompressed({.OriginName = "readme.txt", .Action = ActionReplaceFile}, Bytes("x"));
  unknown.Codec = 7;

  const std::string damaged = std::string(kSkipped) + "The update data is damaged\r\n";
  EXPECT_EQ(Run(), "{white}Update file count: 4\r\n{white}\r\n<paint><refresh>" + Heading("app.exe", 0) + damaged +
                       Heading("readme.txt", 1) + damaged + Heading("readme.txt", 2) + damaged +
                       Heading("readme.txt", 3) + kSkipped +
                       "The update data is compressed in a way this installer does not know\r\n"
                       "{white}\r\n{red}Update finished with errors: 4 of 4 files not updated !\r\n<progress 0><refresh>");
  EXPECT_EQ(ReadFileBytes(File("app.exe")), Bytes("old program"));
  EXPECT_EQ(ReadFileBytes(File("readme.txt")), Bytes("old readme"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"app.exe", "readme.txt"}));
}

TEST_F(ContentChecksTest, ATargetOfAnotherVersionIsSkippedUntouched) {
  WriteFileBytes(File("app.exe"), Bytes("version 1, changed by the user"));
  WriteFileBytes(File("data.bin"), Bytes("version 1"));
  update_.Backup = 1;
  const auto v1 = Keep(HashOf("version 1"));
  Add({.OriginName = "app.exe", .Action = ActionBytePatch, .SourceHash = v1},
      WriteBytePatch({.NewLength = 1, .PatchMode = 0}));
  Add({.OriginName = "app.exe", .Action = ActionReplaceFile, .SourceHash = v1}, Bytes("version 2"));
  Add({.OriginName = "app.exe", .Action = ActionDeleteFile, .SourceHash = v1});
  // A missing target is no version at all: a replacement with a source hash creates nothing.
  Add({.OriginName = "missing.bin", .Action = ActionReplaceFile, .SourceHash = v1}, Bytes("version 2"));
  Add({.OriginName = "data.bin", .Action = ActionReplaceFile, .SourceHash = Keep(LastByteFlipped(HashOf("version 1")))},
      Bytes("version 2"));
  // The expected version is changed.
  Add({.OriginName = "data.bin", .Action = ActionReplaceFile, .SourceHash = v1}, Bytes("version 2"));

  const std::string other = OtherVersion("version 1, changed by the user", HashOf("version 1"));
  const std::string transcript = Run();
  EXPECT_NE(transcript.find(Heading("app.exe", 0) + other + Heading("app.exe", 1) + other + Heading("app.exe", 2) +
                            other + Heading("missing.bin", 3) + "{red}The file is not the expected version\r\n" +
                            Heading("data.bin", 4) + OtherVersion("version 1", LastByteFlipped(HashOf("version 1"))) +
                            Heading("data.bin", 5) + kOk),
            std::string::npos)
      << transcript;
  EXPECT_EQ(ReadFileBytes(File("app.exe")), Bytes("version 1, changed by the user"));
  EXPECT_EQ(ReadFileBytes(File("data.bin")), Bytes("version 2"));
  // Skipped before the backup step: nothing of the skipped items' targets was copied.
  EXPECT_EQ(Names(), (std::vector<std::string>{"app.exe", "data.bin", "data.bin.bak"}));
}

TEST_F(ContentChecksTest, MatchingHashesBeforeAndAfterReportOk) {
  WriteFileBytes(File("app.exe"), Bytes("version 1"));
  WriteFileBytes(File("readme.txt"), Bytes("readme 1"));
  Add({.OriginName = "app.exe", .Action = ActionBytePatch, .SourceHash = Keep(HashOf("version 1")),
       .ResultHash = Keep(HashOf("version 2"))},
      WriteBytePatch({.NewLength = 9, .PatchMode = 0, .Records = {{.Offset = 8, .Bytes = {'2'}}}}));
  AddCompressed({.OriginName = "readme.txt", .Action = ActionReplaceFile, .SourceHash = Keep(HashOf("readme 1")),
                 .ResultHash = Keep(HashOf(Content("readme 2")))},
                Bytes(Content("readme 2")));
  EXPECT_EQ(Run().find("{red}"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(File("app.exe")), Bytes("version 2"));
  EXPECT_EQ(ReadFileBytes(File("readme.txt")), Bytes(Content("readme 2")));
}

// A rerun, after a complete run or one cut short, finds the files already updated: they are
// left as they are (no backup either) and count as done, and the files still old are updated.
TEST_F(ContentChecksTest, ARerunLeavesWhatIsAlreadyCurrentAndFinishesTheRest) {
  const std::string v1 = Content("version 1");
  const std::string v2 = Content("version 2");
  for (const char* name : {"patched.exe", "rebuilt.dll", "replaced.txt", "deleted.txt"}) WriteFileBytes(File(name), Bytes(v1));
  const auto source = Keep(HashOf(v1));
  const auto result = Keep(HashOf(v2));
  std::vector<uint8_t> patch_bytes = Bytes(v2);
  // The size check names the old size, which the updated file no longer has.
  Add({.OriginName = "patched.exe", .Action = ActionBytePatch, .CheckSize = 1, .Size = static_cast<int32_t>(v1.size()),
       .SourceHash = source, .ResultHash = result},
      WriteBytePatch({.NewLength = static_cast<int32_t>(v2.size()), .PatchMode = 1,
                      .Records = {{.Offset = 0, .Bytes = patch_bytes}}}));
  AddDelta({.OriginName = "rebuilt.dll", .SourceHash = source, .ResultHash = result}, v1, v2);
  AddCompressed({.OriginName = "replaced.txt", .Action = ActionReplaceFile, .SourceHash = source, .ResultHash = result},
                Bytes(v2));
  Add({.OriginName = "added.txt", .Action = ActionReplaceFile, .ResultHash = result}, Bytes(v2));
  Add({.OriginName = "deleted.txt", .Action = ActionDeleteFile, .SourceHash = source});

  // A run cut short after its second item.
  const std::vector<TFileItem> all = update_.Items;
  update_.Items.resize(2);
  EXPECT_EQ(Run().find("{red}"), std::string::npos);
  update_.Items = all;
  update_.Backup = 1;
  RecordingRunDisplay display;
  EXPECT_EQ(RunUpdate(update_, Wide(update_.DefaultDir), display), 0u) << display.transcript;
  const std::string current = "{white}already up to date\r\n";
  EXPECT_NE(display.transcript.find(Heading("patched.exe", 0) + current + Heading("rebuilt.dll", 1) + current +
                                    Heading("replaced.txt", 2) + kOk + Heading("added.txt", 3) + kOk +
                                    Heading("deleted.txt", 4) + kOk + "{white}\r\n{white}Update installed successfully !"),
            std::string::npos)
      << display.transcript;

  // And once more on the product as it now is: every item is current, nothing is touched.
  update_.Backup = 0;
  EXPECT_EQ(RunUpdate(update_, Wide(update_.DefaultDir), display), 0u);
  for (const char* name : {"patched.exe", "rebuilt.dll", "replaced.txt", "added.txt"}) {
    EXPECT_EQ(ReadFileBytes(File(name)), Bytes(v2)) << name;
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"added.txt", "deleted.txt.bak", "patched.exe", "rebuilt.dll", "replaced.txt",
                                      "replaced.txt.bak"}));
  const std::string again = display.transcript.substr(display.transcript.rfind("Update file count"));
  EXPECT_EQ(again.find("{red}"), std::string::npos) << again;
  for (const char* name : {"patched.exe", "rebuilt.dll", "replaced.txt", "added.txt", "deleted.txt"}) {
    EXPECT_NE(again.find(std::string("[{lilac}") + name + "{white}]  ...  <progress"), std::string::npos);
  }
  std::size_t current_lines = 0;
  for (std::size_t at = again.find(current); at != std::string::npos; at = again.find(current, at + 1)) ++current_lines;
  EXPECT_EQ(current_lines, 5u) << again;
}

// A replacement whose content is not the promised one is never written: the target keeps its
// old content and no temporary file is left beside it.
TEST_F(ContentChecksTest, AReplacementOfTheWrongContentNeverReachesItsTarget) {
  WriteFileBytes(File("readme.txt"), Bytes("readme 1"));
  Add({.OriginName = "readme.txt", .Action = ActionReplaceFile, .ResultHash = Keep(HashOf("readme 2"))},
      Bytes("readme 2, damaged"));
  AddCompressed({.OriginName = "new.txt", .Action = ActionReplaceFile, .ResultHash = Keep(HashOf("new"))},
                Bytes(Content("not new")));
  Add({.OriginName = "readme.txt", .Action = ActionReplaceFile, .ResultHash = Keep(LastByteFlipped(HashOf("readme 2")))},
      Bytes("readme 2"));
  const std::string transcript = Run();
  const std::string damaged = std::string(kSkipped) + "The update data is damaged\r\n";
  EXPECT_NE(transcript.find(Heading("readme.txt", 0) + damaged + Heading("new.txt", 1) + damaged +
                            Heading("readme.txt", 2) + damaged),
            std::string::npos)
      << transcript;
  EXPECT_EQ(ReadFileBytes(File("readme.txt")), Bytes("readme 1"));
  EXPECT_EQ(Names(), std::vector<std::string>{"readme.txt"});
}

// A change in place that leaves another content than promised is undone from the backup this
// item made; without one the log says that the file is damaged.
TEST_F(ContentChecksTest, AChangeInPlaceWithTheWrongResultIsPutBackOrReportedDamaged) {
  const auto patch = WriteBytePatch({.NewLength = 9, .PatchMode = 0, .Records = {{.Offset = 8, .Bytes = {'3'}}}});
  const auto promised = Keep(HashOf("version 2"));
  for (uint8_t backup : {1, 0}) {
    SCOPED_TRACE(backup);
    TempFolder folder;
    update_ = {};
    update_.DefaultDir = folder.Path();
    update_.Backup = backup;
    WriteFileBytes(folder.File("app.exe"), Bytes("version 1"));
    Add({.OriginName = "app.exe", .Action = ActionBytePatch, .ResultHash = promised}, patch);
    const std::string transcript = Run();
    if (backup == 1) {
      EXPECT_NE(transcript.find(Heading("app.exe", 0) + kSkipped +
                                "The changed file is not the expected version; it has been put back from its backup\r\n"),
                std::string::npos)
          << transcript;
      EXPECT_EQ(ReadFileBytes(folder.File("app.exe")), Bytes("version 1"));
    } else {
      EXPECT_NE(transcript.find(Heading("app.exe", 0) + kSkipped +
                                "The changed file is not the expected version and could not be put back: the file is "
                                "damaged\r\n"),
                std::string::npos)
          << transcript;
      EXPECT_EQ(ReadFileBytes(folder.File("app.exe")), Bytes("version 3"));
    }
  }
}

// A backup made by an earlier item holds the state before that item, not before this one:
// putting it back would undo the earlier item as well.
TEST_F(ContentChecksTest, OnlyTheBackupMadeRightBeforeTheChangeIsPutBack) {
  WriteFileBytes(File("app.exe"), Bytes("version 1"));
  update_.Backup = 1;
  Add({.OriginName = "app.exe", .Action = ActionBytePatch},
      WriteBytePatch({.NewLength = 9, .PatchMode = 0, .Records = {{.Offset = 8, .Bytes = {'2'}}}}));
  Add({.OriginName = "app.exe", .Action = ActionBytePatch, .ResultHash = Keep(HashOf("version 3"))},
      WriteBytePatch({.NewLength = 9, .PatchMode = 0, .Records = {{.Offset = 8, .Bytes = {'4'}}}}));
  const std::string transcript = Run();
  EXPECT_NE(transcript.find(Heading("app.exe", 1) + kSkipped + "The changed file is not the expected version and "
                            "could not be put back: the file is damaged\r\n"),
            std::string::npos)
      << transcript;
  EXPECT_EQ(ReadFileBytes(File("app.exe.bak")), Bytes("version 1"));
}

// A delta rebuilds its target from the file there into a new file that then takes its place;
// the backup holds the old version. A target of another version, a delta that is damaged or
// names no source, and a rebuilt file that is not the promised one all leave the target as it
// was, with no file left beside it.
TEST_F(ContentChecksTest, ADeltaRebuildsItsTargetOrLeavesItAsItWas) {
  const std::string v1 = Content("version 1");
  std::string v2 = v1;
  v2.insert(100, Content("inserted").substr(0, 700));
  v2 += "tail";
  for (const DeltaMethodName& method : kDeltaMethods) {
    SCOPED_TRACE(method.Name);
    update_ = {};
    update_.DefaultDir = folder_.Path();
    update_.Backup = 1;
    DeleteFileA(File("app.exe.bak").c_str());
    WriteFileBytes(File("app.exe"), Bytes(v1));
    AddDelta({.OriginName = "app.exe", .SourceHash = Keep(HashOf(v1)), .ResultHash = Keep(HashOf(v2))}, v1, v2,
             method.Method);
    ASSERT_LT(update_.Items[0].DataSize, 600);
    EXPECT_EQ(Run().find("{red}"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(File("app.exe")), Bytes(v2));
    EXPECT_EQ(ReadFileBytes(File("app.exe.bak")), Bytes(v1));
  }

  update_ = {};
  update_.DefaultDir = folder_.Path();
  DeleteFileA(File("app.exe.bak").c_str());
  WriteFileBytes(File("app.exe"), Bytes(v1));
  const auto source = Keep(HashOf(v1));
  const auto result = Keep(HashOf(v2));
  AddDelta({.OriginName = "app.exe", .SourceHash = Keep(HashOf("version 0")), .ResultHash = result}, "version 0", v2);
  AddDelta({.OriginName = "app.exe", .SourceHash = source, .ResultHash = result}, v1, v2, kDeltaCopyAdd).DataSize -= 10;
  AddDelta({.OriginName = "app.exe", .ResultHash = result}, v1, v2);
  // Without the hash of its result nothing would check what the delta made.
  AddDelta({.OriginName = "app.exe", .SourceHash = source}, v1, v2);
  AddDelta({.OriginName = "app.exe", .SourceHash = source, .ResultHash = Keep(HashOf("version 3"))}, v1, v2);
  AddDelta({.OriginName = "missing.exe", .SourceHash = source, .ResultHash = result}, v1, v2);
  const std::string damaged = std::string(kSkipped) + "The update data is damaged\r\n";
  const std::string transcript = Run();
  EXPECT_NE(transcript.find(Heading("app.exe", 0) + OtherVersion(v1, HashOf("version 0")) +
                            Heading("app.exe", 1) + damaged + Heading("app.exe", 2) + damaged +
                            Heading("app.exe", 3) + damaged + Heading("app.exe", 4) + damaged +
                            Heading("missing.exe", 5) + "{red}not found in "),
            std::string::npos)
      << transcript;
  EXPECT_EQ(ReadFileBytes(File("app.exe")), Bytes(v1));
  EXPECT_EQ(Names(), std::vector<std::string>{"app.exe"});
}

// A gzip file and a Java archive come back byte for byte from deltas between their inflated
// forms, a fraction of the deltas between the files, and the next item finds its file as well.
TEST_F(ContentChecksTest, ArchivesAreRebuiltFromTheirContentsByteForByte) {
  const auto text = [](const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); };
  const struct {
    const char* Name;
    std::string Old, New;
  } archives[] = {
      {"changelog.gz", text(GzipBytes(ChangeLogText(300))), text(GzipBytes(ChangeLogText(301)))},
      {"app.jar", text(ZipBytes(ClassFiles(8, 1))), text(ZipBytes(ClassFiles(8, 2)))},
  };
  for (const auto& archive : archives) {
    WriteFileBytes(File(archive.Name), Bytes(archive.Old));
    const TFileItem& item = AddDelta({.OriginName = archive.Name, .SourceHash = Keep(HashOf(archive.Old)),
                                      .ResultHash = Keep(HashOf(archive.New))},
                                     archive.Old, archive.New, kDeltaLzmaInflated);
    EXPECT_LT(static_cast<std::size_t>(item.DataSize) * 4,
              MakeDelta(Bytes(archive.Old), Bytes(archive.New), kDeltaLzmaAfterOld)->size());
  }
  const std::string transcript = Run();
  EXPECT_EQ(transcript.find("{red}"), std::string::npos) << transcript;
  for (const auto& archive : archives) EXPECT_EQ(ReadFileBytes(File(archive.Name)), Bytes(archive.New)) << archive.Name;
}

TEST_F(ContentChecksTest, RussianTextsAreTheInterfacesOwn) {
  SetInterfaceLanguage(kRussian);
  WriteFileBytes(File("app.exe"), Bytes("version 1"));
  Add({.OriginName = "app.exe", .Action = ActionReplaceFile, .SourceHash = Keep(HashOf("other"))}, Bytes("v2"));
  Add({.OriginName = "app.exe", .Action = ActionReplaceFile, .ResultHash = Keep(HashOf("other"))}, Bytes("v2"));
  const std::string transcript = Run();
  const std::string other = OtherVersion("version 1", HashOf("other"));
  EXPECT_NE(transcript.find("]  ...  <progress 0><refresh>{red}" +
                            std::string("файл не той версии, что ожидалась: найден SHA-256 "_cp1251) +
                            other.substr(other.find("SHA-256 ") + 8, 7) +
                            std::string(", ожидался "_cp1251) + other.substr(other.rfind("expected ") + 9)),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("{red}" + std::string("пропущен из-за ошибки: данные обновления повреждены"_cp1251) + "\r\n"),
            std::string::npos)
      << transcript;
  // Both are interface texts, converted with the interface's code page.
  for (const TextPiece& piece : pieces_) {
    if (piece.Bytes.find("данные"_cp1251) != std::string::npos || piece.Bytes.find("версии"_cp1251) != std::string::npos) {
      EXPECT_EQ(piece.Source, TextSource::Interface) << piece.Bytes;
    }
  }
}

}  // namespace
}  // namespace sfx::test
