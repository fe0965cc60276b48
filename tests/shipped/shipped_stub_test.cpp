// The shipped installer stub run as a customer runs it, for a host that cannot run 32-bit
// programs natively (where the 32-bit build's own ways can fail: callbacks from the system,
// exceptions thrown and caught inside the run, its runtime and library failure helpers, its
// optimisation across files at link time): scripts/win32-smoke runs this 64-bit program under
// emulation with SFX_STUB naming the 32-bit stub, so every installer it starts is the shipped
// one. Each start of an emulated program costs about a minute, so each kind of run is one run
// and every wait is long.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "authoring/codec/block_encode.h"
#include "authoring/codec/delta_encode.h"
#include "authoring/codec/patch_writer.h"
#include "authoring/package/package_writer.h"
#include "base/cp1251.h"
#include "base/little_endian.h"
#include "common/deflated_bytes.h"
#include "common/overlay_bytes.h"
#include "driver/installer_run.h"
#include "engine/content_hash_win32.h"
#include "pe/pe_headers.h"

namespace sfx::test {
namespace {

constexpr DWORD kEmulatedWaitMs = 10 * 60 * 1000;

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The program signed as a signing tool leaves it: an archive and a certificate table appended
// on an 8-byte boundary, the certificate directory pointing at the table.
std::vector<uint8_t> Signed(std::vector<uint8_t> program) {
  program.resize((program.size() + 7) / 8 * 8, 0);
  const auto table = program.size() + kTableInOverlay;
  const auto overlay = SignedOverlay();
  program.insert(program.end(), overlay.begin(), overlay.end());
  const auto field = static_cast<std::size_t>(PeHeaders(program).DirectoryOffset(kPeCertificateDirectory));
  PutU32(program, field, static_cast<uint32_t>(table));
  PutU32(program, field + 4, kTableSize);
  return program;
}

// The size of the resource that the updates here add to tool.exe (type 10, name 7) in the
// program at Path; 0 when it has none.
DWORD AddedResourceSize(const std::string& path) {
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return 0;
  HRSRC added = FindResourceA(module, MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(10));
  const DWORD size = added != nullptr ? SizeofResource(module, added) : 0;
  FreeLibrary(module);
  return size;
}

bool IsI386Program(std::span<const uint8_t> file) {
  if (file.size() < 0x40) return false;
  const uint32_t signature = GetU32(file, 0x3C);
  return signature + 6 <= file.size() && GetU16(file, signature + 4) == 0x14C;
}

class ShippedStub : public InstallerFixture {
 protected:
  void SetUp() override {
    char stub[MAX_PATH] = {};
    if (GetEnvironmentVariableA("SFX_STUB", stub, MAX_PATH) == 0) GTEST_SKIP() << "SFX_STUB names no stub";
    ASSERT_TRUE(IsI386Program(ReadFileBytes(stub))) << stub << " is not a 32-bit program";
  }
};

TEST_F(ShippedStub, AnUnreadablePackageGivesItsErrorBoxAndExitCode1) {
  const std::string installer = work_.File("setup.exe");
  MakeInstaller(Bytes("not a package"), installer);
  Program program(installer);
  auto box = program.WaitForDialog(kEmulatedWaitMs);
  ASSERT_TRUE(box) << "no error box";
  EXPECT_EQ(box->Caption, L"Error");
  EXPECT_EQ(box->Text, L"Exception: Stream read error");
  ASSERT_TRUE(ClickDialogButton(box->Window, IDOK));
  EXPECT_EQ(program.WaitForExit(kEmulatedWaitMs), 1u);
}

TEST_F(ShippedStub, AWholeUpdateAppliesEveryActionKeepsBackupsAndTheOverlayAndLeavesNoTemporaryFile) {
  const auto tool = Signed(ReadFileBytes(SiblingPath("fixture_resources.exe")));
  const auto overlay_tail = std::vector<uint8_t>(tool.end() - 256, tool.end());
  WriteFileBytes(Product("tool.exe"), tool);
  WriteFileBytes(Product("app.dat"), Bytes("hello world"));
  WriteFileBytes(Product("readme.txt"), Bytes("version 1"));
  WriteFileBytes(Product("old.log"), Bytes("log"));
  CopyFileA(SiblingPath("fixture_console.exe").c_str(), Product("run.exe").c_str(), FALSE);
  const auto run = ReadFileBytes(Product("run.exe"));
  update_.DocumentText = "Terms of use";
  update_.Items = {
      {.OriginName = "app.dat", .Action = 2,
       .Data = WriteBytePatch({.NewLength = 11, .PatchMode = 1, .Records = {{.Offset = 0, .Bytes = {'j'}}}})},
      {.OriginName = "tool.exe", .Action = 1,
       .Data = WriteResourcePatch({{.Type = uint16_t{10}, .Name = uint16_t{7}, .Data = PatternBytes(20'000, 7)}})},
      {.OriginName = "readme.txt", .Action = 3, .Data = Bytes("version 2")},
      {.OriginName = "old.log", .Action = 4},
      {.OriginName = "run.exe", .Action = 5},
      {.OriginName = "missing.dat", .Action = 2, .Data = Bytes("x")},
      {.OriginName = "app.dat", .Action = 2, .Data = Bytes("cut")},
  };
  backup_ = true;

  Program program = Start();
  HWND licence = program.WaitForWindowTitled(L"License agreement", kEmulatedWaitMs);
  ASSERT_NE(licence, nullptr) << "no licence page";
  ASSERT_TRUE(ClickButton(licence, L"I accept the terms in the License Agreement"));
  HWND next = FindButton(licence, L"Next>");
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(next) != FALSE; }, kEmulatedWaitMs));
  ASSERT_TRUE(ClickButton(licence, L"Next>"));
  const std::wstring log = RunToTheEnd(program, kEmulatedWaitMs);

  const std::wstring folder(product_.Path().begin(), product_.Path().end());
  EXPECT_EQ(log,
            L"Update file count: 7\r\r"
            L"Updating [app.dat]  ...  OK\r"
            L"Updating [tool.exe]  ...  OK\r"
            L"Updating [readme.txt]  ...  OK\r"
            L"Updating [old.log]  ...  OK\r"
            L"Updating [run.exe]  ...  OK\r"
            L"Updating [missing.dat]  ...  not found in " + folder + L"\r"
            L"Updating [app.dat]  ...   has been skipped, error: Stream read error\r\r"
            L"Update finished with errors: 2 of 7 files not updated !\r");

  EXPECT_EQ(ReadFileBytes(Product("app.dat")), Bytes("jello world"));
  EXPECT_EQ(ReadFileBytes(Product("app.dat.bak")), Bytes("hello world"));
  EXPECT_EQ(ReadFileBytes(Product("readme.txt")), Bytes("version 2"));
  EXPECT_EQ(ReadFileBytes(Product("readme.txt.bak")), Bytes("version 1"));
  EXPECT_EQ(ReadFileBytes(Product("old.log.bak")), Bytes("log"));
  EXPECT_EQ(ReadFileBytes(Product("tool.exe.bak")), tool);
  EXPECT_EQ(ReadFileBytes(Product("run.exe")), run);
  EXPECT_EQ(ReadFileBytes(Product("run.exe.bak")), run);

  // The patched program holds the new resource and still ends with its overlay, once, with the
  // certificate directory pointing at the table where it now lies.
  const auto patched = ReadFileBytes(Product("tool.exe"));
  ASSERT_GT(patched.size(), tool.size());
  EXPECT_TRUE(std::equal(overlay_tail.begin(), overlay_tail.end(), patched.end() - 256));
  EXPECT_EQ(Occurrences(patched, overlay_tail), 1u);
  EXPECT_EQ(PeHeaders(patched).Directory(kPeCertificateDirectory),
            (PeDataDirectory{.Rva = static_cast<uint32_t>(patched.size() - kTableSize), .Size = kTableSize}));
  EXPECT_EQ(AddedResourceSize(Product("tool.exe")), 20'000u) << "the resource patch did not add its resource";

  EXPECT_EQ(FolderNames(product_.Path()),
            (std::set<std::string>{"app.dat", "app.dat.bak", "readme.txt", "readme.txt.bak", "old.log.bak", "run.exe",
                                   "run.exe.bak", "tool.exe", "tool.exe.bak"}))
      << "a file was left behind or lost";
}

// The same kinds of change in an all-or-nothing run without pages, two programs rebuilt from one
// solid block, and a Java archive from the delta between its inflated forms: every result is made and checked beside its target first, then all files
// change together under the run's journal. The old files become the backups, and nothing of the
// run's own (its lock, its journal, its new files) is left.
TEST_F(ShippedStub, AnAllOrNothingRunWithoutPagesChangesEveryFileAndLeavesOnlyTheBackups) {
  const auto tool = ReadFileBytes(SiblingPath("fixture_resources.exe"));
  WriteFileBytes(Product("tool.exe"), tool);
  WriteFileBytes(Product("app.dat"), Bytes("hello world"));
  WriteFileBytes(Product("readme.txt"), Bytes("version 1"));
  WriteFileBytes(Product("old.log"), Bytes("log"));
  // The second program carries the first one's code, as programs linked with one library do.
  const std::vector<uint8_t> console = ReadFileBytes(SiblingPath("fixture_console.exe"));
  std::vector<uint8_t> console_new = console, tool_new = tool;
  console_new[0x200] ^= 1;
  tool_new.insert(tool_new.end(), console_new.begin(), console_new.end());
  WriteFileBytes(Product("one.exe"), console);
  WriteFileBytes(Product("two.exe"), tool);
  const std::vector<BlockSource> members{{.Item = 4, .Old = console, .New = console_new},
                                         {.Item = 5, .Old = tool, .New = tool_new}};
  const std::vector<uint8_t> block = *EncodeBlock(members);
  const std::vector<uint8_t> jar = ZipBytes(ClassFiles(6, 1));
  const std::vector<uint8_t> jar_new = ZipBytes(ClassFiles(6, 2));
  WriteFileBytes(Product("app.jar"), jar);
  const auto hash = [](std::span<const uint8_t> bytes) {
    const Sha256Digest digest = Sha256OfBytes(bytes);
    return std::vector<uint8_t>(digest.begin(), digest.end());
  };
  layout_ = ItemLayout::Table;  // where the members share the block
  update_.AllOrNothing = 1;
  update_.Compress = 1;  // backups
  update_.Items = {
      {.OriginName = "app.dat", .Action = 2,
       .Data = WriteBytePatch({.NewLength = 11, .PatchMode = 1, .Records = {{.Offset = 0, .Bytes = {'j'}}}})},
      {.OriginName = "tool.exe", .Action = 1,
       .Data = WriteResourcePatch({{.Type = uint16_t{10}, .Name = uint16_t{7}, .Data = PatternBytes(20'000, 7)}})},
      {.OriginName = "readme.txt", .Action = 3, .Data = Bytes("version 2")},
      {.OriginName = "old.log", .Action = 4},
      {.OriginName = "one.exe", .Action = 6, .Data = block, .DecodedSize = static_cast<int32_t>(console_new.size()),
       .SourceHash = hash(console), .ResultHash = hash(console_new)},
      {.OriginName = "two.exe", .Action = 6, .Data = block, .DecodedSize = static_cast<int32_t>(tool_new.size()),
       .SourceHash = hash(tool), .ResultHash = hash(tool_new)},
      {.OriginName = "app.jar", .Action = 6, .Data = *MakeDelta(jar, jar_new, kDeltaLzmaInflated),
       .DecodedSize = static_cast<int32_t>(jar_new.size()), .SourceHash = hash(jar), .ResultHash = hash(jar_new)},
  };

  Program program = Start("/S");
  EXPECT_EQ(program.WaitForExit(kEmulatedWaitMs), 0u);

  EXPECT_EQ(ReadFileBytes(Product("app.dat")), Bytes("jello world"));
  EXPECT_EQ(ReadFileBytes(Product("app.dat.bak")), Bytes("hello world"));
  EXPECT_EQ(ReadFileBytes(Product("readme.txt")), Bytes("version 2"));
  EXPECT_EQ(ReadFileBytes(Product("readme.txt.bak")), Bytes("version 1"));
  EXPECT_EQ(ReadFileBytes(Product("old.log.bak")), Bytes("log"));
  EXPECT_EQ(ReadFileBytes(Product("tool.exe.bak")), tool);
  EXPECT_EQ(AddedResourceSize(Product("tool.exe")), 20'000u) << "the resource patch did not add its resource";
  EXPECT_EQ(ReadFileBytes(Product("one.exe")), console_new);
  EXPECT_EQ(ReadFileBytes(Product("two.exe")), tool_new);
  EXPECT_EQ(ReadFileBytes(Product("app.jar")), jar_new);
  EXPECT_EQ(FolderNames(product_.Path()),
            (std::set<std::string>{"app.dat", "app.dat.bak", "readme.txt", "readme.txt.bak", "old.log.bak", "tool.exe",
                                   "tool.exe.bak", "one.exe", "one.exe.bak", "two.exe", "two.exe.bak", "app.jar",
                                   "app.jar.bak"}))
      << "a file was left behind or lost";
}

// A Russian product's Cyrillic file names, updated in a folder whose name no one code page
// spells, given with /D: the names are read in the package's code page and the folder is taken
// as the wide command line gives it, whatever the system's code page.
TEST_F(ShippedStub, CyrillicNamesInAFolderOfAnyLetters) {
  const std::wstring folder = Wide(product_.Path()) + L"Łukasz 文件\\";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((folder + L"Данные").c_str(), nullptr));
  WriteFileBytes(folder + L"Данные\\Отчёт.txt", Bytes("version 1"));
  update_.Language = 0;
  update_.Items = {{.OriginName = std::string("Отчёт.txt"_cp1251),
                    .Path = std::string("Данные"_cp1251),
                    .Action = 3,
                    .Data = Bytes("version 2")}};

  Program program = Start(L"/S \"/D=" + folder + L"\"");
  EXPECT_EQ(program.WaitForExit(kEmulatedWaitMs), 0u);
  EXPECT_EQ(ReadFileBytes(folder + L"Данные\\Отчёт.txt"), Bytes("version 2"));
}

}  // namespace
}  // namespace sfx::test
